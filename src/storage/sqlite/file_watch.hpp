#pragma once
// Telling without a look at the path that nothing happened to a file's name, rights or
// folder: the kernel's notifications (inotify) on the file and its folder, read without
// waiting. Checking a kept connection's file costs one read of them instead of a path
// lookup at every call.

#include <string>

namespace morvek::detail {

class File_Watch {
 public:
  // Watches the file at `path` and its folder. The watch stays inactive where the kernel
  // may not hear of every change: a file system another machine can change (NFS, SMB,
  // FUSE, ...), a path whose last part is a symbolic link, a process that keeps many
  // watches already, or a system that refuses another one.
  explicit File_Watch(const std::string& path);
  ~File_Watch();
  File_Watch(const File_Watch&) = delete;
  File_Watch& operator=(const File_Watch&) = delete;

  // True when, since the watch began or the last call, the file was not renamed,
  // unlinked or replaced, its rights, owner and links did not change, and its folder was
  // not moved or removed. False when any of that may have happened (or the watch is
  // inactive): the caller then looks at the path itself.
  bool Quiet() noexcept;

 private:
  int fd_ = -1;
};

}  // namespace morvek::detail
