#include "output_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "command_line.hpp"
#include "temporary_files.hpp"

namespace morvek::tool {
namespace {

constexpr std::size_t Piece = 1 << 14;
constexpr int Most_Links = 40;  // as the kernel follows them

// The mode a new file gets from the process's umask (0666 without it).
mode_t New_File_Mode() {
  // The umask can be read only by setting it, so it is put back at once; 022 gives mode 0644.
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

std::string Folder_Of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string Name_Of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The path a write through `path` lands on: its symbolic links followed (a link that
// leads nowhere yet leads to the file it names). errno is set when it returns "".
std::string Follow_Links(std::string path) {
  for (int i = 0; i < Most_Links; ++i) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? path : "";
    if (!S_ISLNK(st.st_mode)) return path;
    std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
    ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) return "";
    target.resize(static_cast<std::size_t>(n));
    if (target.empty()) {
      errno = ENOENT;
      return "";
    }
    std::string folder = Folder_Of(path);
    path = target.front() == '/' || folder.empty() ? target : folder + "/" + target;
  }
  errno = ELOOP;
  return "";
}

// "." + name + ".XXXXXX" in `folder`, the name shortened (at a character boundary) so that
// the whole fits the folder's longest file name.
std::string Temporary_Template(const std::string& folder, std::string name) {
  long longest = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
  if (longest <= 0) longest = NAME_MAX;
  const std::size_t room = static_cast<std::size_t>(longest) - 8;  // "." and ".XXXXXX"
  if (name.size() > room) {
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
  }
  return (folder.empty() ? "" : folder + "/") + "." + name + ".XXXXXX";
}

bool Same_File(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

Output_File::Output_File(const std::string& path, const std::string& never) : path_(path) {
  if (path.empty() || path == "-") {
    to_stdout_ = true;
    stream_ = stdout;
    return;
  }
  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) Fail(errno);
  if (exists) {
    struct stat other {};
    if (!never.empty() && ::stat(never.c_str(), &other) == 0 && Same_File(st, other))
      throw Failure("cannot write " + path + ": it is the database being read (" + never + ")");
    if (::fstat(STDOUT_FILENO, &other) == 0 && Same_File(st, other)) {
      to_stdout_ = true;  // /dev/stdout, /proc/self/fd/1, or the file standard output is
      stream_ = stdout;
      return;
    }
    if (S_ISDIR(st.st_mode)) throw Failure("cannot write " + path + ": it is a directory");
    if (S_ISBLK(st.st_mode)) throw Failure("cannot write " + path + ": it is a block device");
    if (S_ISSOCK(st.st_mode)) throw Failure("cannot write " + path + ": it is a socket");
    if (!S_ISREG(st.st_mode)) {
      // A FIFO or a character device: written as it is, nothing to replace.
      int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
      if (fd < 0) Fail(errno);
      stream_ = ::fdopen(fd, "wb");
      if (stream_ == nullptr) {
        int error = errno;
        ::close(fd);
        Fail(error);
      }
      return;
    }
  }
  std::string target = Follow_Links(path);
  if (target.empty()) Fail(errno);
  Open_Temporary(target, exists ? (st.st_mode & 07777) : New_File_Mode());
}

void Output_File::Open_Temporary(const std::string& target, mode_t mode) {
  std::string temporary = Temporary_Template(Folder_Of(target), Name_Of(target));
  // No stopping signal between the file's making and its guard: one that comes in
  // between waits, and then finds the file guarded.
  sigset_t stopping, earlier;
  sigemptyset(&stopping);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stopping, signal);
  ::sigprocmask(SIG_BLOCK, &stopping, &earlier);
  int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  const int error = errno;
  if (fd >= 0) guard_ = Guard_Temporary(temporary);
  ::sigprocmask(SIG_SETMASK, &earlier, nullptr);
  if (fd < 0) Fail(error);
  target_ = target;
  temporary_ = temporary;
  ::fchmod(fd, mode);
  stream_ = ::fdopen(fd, "wb");
  if (stream_ == nullptr) {
    int error = errno;
    ::close(fd);
    Fail(error);
  }
}

Output_File::~Output_File() {
  if (!to_stdout_ && stream_ != nullptr) std::fclose(stream_);
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  Release_Temporary(guard_);
}

void Output_File::Fail(int error) {
  if (!to_stdout_ && stream_ != nullptr) std::fclose(stream_);
  stream_ = nullptr;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  Release_Temporary(guard_);
  guard_ = -1;
  throw Failure("cannot write " + path_ + ": " + std::strerror(error != 0 ? error : EIO));
}

void Output_File::Flush_Pending() {
  if (pending_.empty()) return;
  errno = 0;
  const std::size_t size = pending_.size();
  std::size_t written = std::fwrite(pending_.data(), 1, size, stream_);
  pending_.clear();
  if (written == size && !std::ferror(stream_)) return;
  if (!to_stdout_) Fail(errno);
}

void Output_File::Write(std::string_view text) {
  if (memory_ != nullptr) {
    memory_->append(text);
    return;
  }
  if (stream_ == nullptr) return;  // failed already
  if (to_stdout_) {                // through stdio's buffer, which a live stream flushes as it goes
    std::fwrite(text.data(), 1, text.size(), stream_);
    return;
  }
  pending_ += text;
  if (pending_.size() >= Piece) Flush_Pending();
}

void Output_File::Commit() {
  if (memory_ != nullptr) return;
  if (stream_ == nullptr) Fail(EIO);
  Flush_Pending();
  if (to_stdout_) return;  // main checks standard output once the command returns
  int error = 0;
  errno = 0;
  if (std::fflush(stream_) != 0 || std::ferror(stream_)) error = errno != 0 ? errno : EIO;
  // A temporary file is on disk before it takes the place of the old one.
  if (error == 0 && !temporary_.empty() && ::fsync(::fileno(stream_)) != 0) error = errno;
  if (std::fclose(stream_) != 0 && error == 0) error = errno;
  stream_ = nullptr;
  if (error == 0 && !temporary_.empty() && std::rename(temporary_.c_str(), target_.c_str()) != 0)
    error = errno;
  if (error != 0) Fail(error);
  temporary_.clear();
  Release_Temporary(guard_);
  guard_ = -1;
}

}  // namespace morvek::tool
