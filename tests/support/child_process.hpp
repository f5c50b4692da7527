#pragma once
// Running part of a test in a child process, for faults that must not touch the test
// program itself: a file-size limit (a full disk), file permissions that bind even root.

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>

namespace morvek::test {

// Runs `body` (returning an int from 0 to 99) in a forked child and returns its exit
// status: what `body` returned when every expectation in it held (failures print as
// usual), 100 when one failed, 101 on an exception, 128 + the signal when it died of one.
template <class Body>
int Run_In_Child(Body&& body) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    int code = 0;
    try {
      code = body();
      if (::testing::Test::HasFailure()) code = 100;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "child: %s\n", e.what());
      code = 101;
    }
    std::fflush(nullptr);
    ::_exit(code);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Makes every write of this process beyond `bytes` into any file fail with EFBIG, as a
// full disk fails it (the signal such a write raises is ignored).
inline void Limit_File_Size(rlim_t bytes) {
  ::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = bytes;
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

inline void Lift_File_Size_Limit() {
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

// Makes file permissions bind this process even when it runs as root, by dropping the
// capabilities that override them. Does nothing for other users, whom they bind anyway.
inline void Obey_File_Permissions() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  if (::syscall(SYS_capget, &header, data) != 0) return;
  const unsigned overrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
  data[0].effective &= ~overrides;
  data[0].permitted &= ~overrides;
  data[0].inheritable &= ~overrides;
  ::syscall(SYS_capset, &header, data);
}

}  // namespace morvek::test
