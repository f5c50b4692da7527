// File_Watch over inotify.

#include "storage/sqlite/file_watch.hpp"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>

namespace morvek::detail {
namespace {

// File systems whose every change goes through this kernel, which then tells its
// watches: local disks and memory.
bool Changes_Only_Here(const std::string& path) {
  struct statfs info {};
  if (::statfs(path.c_str(), &info) != 0) return false;
  switch (static_cast<unsigned long>(info.f_type)) {
    case 0xEF53:      // ext2, ext3, ext4
    case 0x58465342:  // xfs
    case 0x9123683E:  // btrfs
    case 0x01021994:  // tmpfs
    case 0x794C7630:  // overlayfs
    case 0xF2F52010:  // f2fs
    case 0x2FC12FC1:  // zfs
      return true;
    default:
      return false;
  }
}

// The kernel's notification instances are few per user (128 by default) and shared with
// every other program the user runs: a process keeps at most this many, and connections
// beyond them look at their path instead.
constexpr int kMostWatches = 16;
std::atomic<int> watches{0};

}  // namespace

File_Watch::File_Watch(const std::string& path) {
  struct stat link {};
  if (::lstat(path.c_str(), &link) != 0 || !S_ISREG(link.st_mode) || !Changes_Only_Here(path))
    return;
  if (watches.fetch_add(1) >= kMostWatches) {
    watches.fetch_sub(1);
    return;
  }
  fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) {
    watches.fetch_sub(1);
    return;
  }
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  const std::filesystem::path folder = parent.empty() ? std::filesystem::path(".") : parent;
  // The file: renamed, unlinked (a link count change is an attribute change), its mode
  // or owner changed. Its folder: moved or removed, which changes what the path names.
  if (::inotify_add_watch(fd_, path.c_str(), IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF) < 0 ||
      ::inotify_add_watch(fd_, folder.c_str(), IN_MOVE_SELF | IN_DELETE_SELF | IN_DONT_FOLLOW) <
          0) {
    ::close(fd_);
    fd_ = -1;
    watches.fetch_sub(1);
  }
}

File_Watch::~File_Watch() {
  if (fd_ < 0) return;
  ::close(fd_);
  watches.fetch_sub(1);
}

bool File_Watch::Quiet() noexcept {
  if (fd_ < 0) return false;
  alignas(inotify_event) char events[4096];
  const ssize_t read = ::read(fd_, events, sizeof events);
  if (read < 0 && errno == EAGAIN) return true;
  // Something happened (or the watch failed): drained, and the caller looks itself.
  while (::read(fd_, events, sizeof events) > 0) {
  }
  return false;
}

}  // namespace morvek::detail
