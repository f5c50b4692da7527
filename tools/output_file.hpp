#pragma once
// Where a command's result goes: standard output, a file that appears whole or not at
// all, or a stream that is not a file (a FIFO, a terminal, /dev/null).
//
// A regular file, or a path that does not exist yet, is written to a temporary file in
// its folder, flushed to disk and renamed into place by Commit; a command that fails (or
// is stopped by SIGINT, SIGTERM or SIGHUP) before Commit leaves the old file, or none,
// and no temporary file. A path through symbolic links replaces the file they lead to
// and keeps the links. A FIFO or a character device is written directly, and so is a
// path that names this process's standard output (/dev/stdout). A block device, a
// socket, a folder and the file `never` (the database a command reads) are refused.

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace morvek::tool {

class Output_File {
 public:
  // path "" or "-": standard output. `never`: a file the output must not be, under any
  // name (a symbolic or a hard link to it included); "" for none. Failure "cannot write
  // PATH: REASON" when the output cannot be opened or is one it must not be.
  explicit Output_File(const std::string& path, const std::string& never = "");
  // Into `text`, for checks of what a writer writes.
  struct Into_Memory {};
  Output_File(Into_Memory, std::string& text) : memory_(&text) {}
  ~Output_File();
  Output_File(const Output_File&) = delete;
  Output_File& operator=(const Output_File&) = delete;

  // Failure naming the output once a write fails (a full disk, the file size limit).
  void Write(std::string_view text);
  // Finishes the output: Failure naming it when anything could not be written.
  void Commit();

  const std::string& Path() const noexcept { return path_; }
  // True when the result goes to standard output (also through a name of it).
  bool To_Standard_Output() const noexcept { return to_stdout_; }

 private:
  void Open_Temporary(const std::string& target, mode_t mode);
  void Flush_Pending();
  [[noreturn]] void Fail(int error);

  std::string path_;       // as the user gave it, for messages
  std::string target_;     // the file a temporary is renamed onto ("" when written directly)
  std::string temporary_;  // the temporary file ("" when written directly)
  int guard_ = -1;         // the slot of the temporary in the signal guard
  std::FILE* stream_ = nullptr;
  bool to_stdout_ = false;
  std::string pending_;  // written in large pieces
  std::string* memory_ = nullptr;
};

}  // namespace morvek::tool
