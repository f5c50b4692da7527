#pragma once
// Runs a body in a child process whose CPU time is capped: for a defect that makes work
// grow out of all proportion (a denial of service), a test that no timing can make flaky.
// The cap is far above what the body needs; only a runaway cost reaches it.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace morvek::test {

// True when `body` returned true in a child that had at most `cpu_seconds` of CPU time.
inline bool Finishes_Within_Cpu_Seconds(int cpu_seconds, const std::function<bool()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    const rlimit limit{static_cast<rlim_t>(cpu_seconds), static_cast<rlim_t>(cpu_seconds + 1)};
    ::setrlimit(RLIMIT_CPU, &limit);
    ::_exit(body() ? 0 : 1);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace morvek::test
