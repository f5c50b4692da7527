#pragma once
// Where a command's result goes: standard output, or a file that appears whole or not at
// all. A file is written to a temporary file beside it, flushed to disk and renamed into
// place by Commit; a command that fails before Commit leaves the old file (or none).

#include <cstdio>
#include <string>
#include <string_view>

namespace morvek::tool {

class Output_File {
 public:
  // path "" or "-": standard output. Failure "cannot write PATH: REASON" when the
  // temporary file cannot be made (no such folder, no permission).
  explicit Output_File(const std::string& path);
  ~Output_File();
  Output_File(const Output_File&) = delete;
  Output_File& operator=(const Output_File&) = delete;

  void Write(std::string_view text);
  // Finishes the file: Failure naming it when anything could not be written.
  void Commit();

  const std::string& Path() const noexcept { return path_; }

 private:
  std::string path_;
  std::string temporary_;
  std::FILE* stream_ = nullptr;
  bool to_stdout_ = false;
  std::string pending_;  // written in large pieces
};

}  // namespace morvek::tool
