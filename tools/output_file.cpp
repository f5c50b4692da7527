/*
 * Delivers a command's result to standard output, or to a named file that is replaced in one step.
 * For a file, the constructor opens a temporary one in the target's folder, Write gathers text in
 * pending_, and Commit writes the rest and renames the file into place. Commit sets stream_ to
 * null, so the destructor removes only a file that was never committed.
 */
#include "output_file.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "command_line.hpp"

namespace morvek::tool {
namespace {

constexpr std::size_t Piece = 1 << 14;

// The mode a new file gets from the process's umask (0666 without it).
mode_t New_File_Mode() {
  // The umask can be read only by setting it, so it is put back at once; 022 gives mode 0644.
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

Output_File::Output_File(const std::string& path) : path_(path) {
  if (path.empty() || path == "-") {
    to_stdout_ = true;
    stream_ = stdout;
    return;
  }
  std::filesystem::path target(path);
  std::string name = target.filename().string();
  std::string folder = target.parent_path().string();
  // "out/a.gpx" becomes "out/.a.gpx.XXXXXX"; the same folder keeps the rename within one
  // filesystem.
  temporary_ = (folder.empty() ? "" : folder + "/") + "." + name + ".XXXXXX";
  int fd = ::mkstemp(temporary_.data());
  if (fd < 0) throw Failure("cannot write " + path + ": " + std::strerror(errno));
  struct stat st {};
  ::fchmod(fd, ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : New_File_Mode());
  stream_ = ::fdopen(fd, "wb");
  if (stream_ == nullptr) {
    ::close(fd);
    ::unlink(temporary_.c_str());
    throw Failure("cannot write " + path + ": " + std::strerror(errno));
  }
}

Output_File::~Output_File() {
  if (to_stdout_ || stream_ == nullptr) return;
  std::fclose(stream_);
  ::unlink(temporary_.c_str());
}

void Output_File::Write(std::string_view text) {
  if (to_stdout_) {  // through stdio's buffer, which a live stream flushes as it goes
    std::fwrite(text.data(), 1, text.size(), stream_);
    return;
  }
  pending_ += text;
  if (pending_.size() >= Piece) {
    std::fwrite(pending_.data(), 1, pending_.size(), stream_);
    pending_.clear();
  }
}

void Output_File::Commit() {
  std::fwrite(pending_.data(), 1, pending_.size(), stream_);
  pending_.clear();
  if (to_stdout_) return;  // main checks standard output once the command returns
  int error = 0;
  if (std::fflush(stream_) != 0 || std::ferror(stream_)) error = errno != 0 ? errno : EIO;
  if (error == 0 && ::fsync(::fileno(stream_)) != 0) error = errno;
  if (std::fclose(stream_) != 0 && error == 0) error = errno;
  // fclose ends the stream even when it fails, so the destructor must not close it again.
  stream_ = nullptr;
  if (error == 0 && std::rename(temporary_.c_str(), path_.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary_.c_str());
    throw Failure("cannot write " + path_ + ": " + std::strerror(error));
  }
}

}  // namespace morvek::tool
