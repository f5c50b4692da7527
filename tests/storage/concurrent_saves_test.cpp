// Several writers on one file: processes and threads that save at once all succeed with
// distinct identifiers, and a writer killed mid-save leaves a sound file that holds every
// save it saw return.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "morvek/gps_reading.hpp"
#include "storage/shared_connection.hpp"
#include "support/engine_database.hpp"

namespace morvek {
namespace {

using test::Engine;
using test::Engine_Database;

// Saves `count` new readings; returns the number that failed.
int Save_Readings(int count, float latitude, int report_fd = -1) {
  int failures = 0;
  for (int i = 0; i < count; ++i) {
    try {
      auto r = GPS_Reading::Create();
      r->Set_Latitude(latitude);
      r->Set_Speed(static_cast<float>(i));
      r->Save();
      if (report_fd >= 0) {
        const std::int32_t id = r->Id();
        if (::write(report_fd, &id, sizeof id) != sizeof id) return failures + 1;
      }
    } catch (const std::exception& e) {
      // The first failure's text, to tell a lock timeout from any other error.
      if (failures++ == 0) std::fprintf(stderr, "save failed: %s\n", e.what());
    }
  }
  return failures;
}

// Forks a child that runs `body` and exits with its result (0 = success).
template <class F>
pid_t Fork_Child(F body) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  return pid;
}

int Exit_Status(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(Concurrent_Saves, TwoProcessesSaveOneThousandReadingsEach) {
  Engine_Database db(Engine::SQLite, "two-processes");
  std::vector<pid_t> children;
  for (float latitude : {1.0f, 2.0f})
    children.push_back(
        Fork_Child([latitude] { return Save_Readings(1000, latitude) == 0 ? 0 : 1; }));
  for (pid_t pid : children) EXPECT_EQ(Exit_Status(pid), 0);
  EXPECT_EQ(db.Query("SELECT count(*), count(DISTINCT GPS_READING_ID) FROM GPS_READINGS"),
            "2000|2000");
  EXPECT_EQ(db.Query("SELECT LATITUDE, count(*) FROM GPS_READINGS GROUP BY 1 ORDER BY 1"),
            "1.0|1000\n2.0|1000");
  EXPECT_EQ(db.Open("SELECT GPS_READING_ID FROM GPS_READINGS")->Record_Count(), 2000);
}

TEST(Concurrent_Saves, ThreadsWithTheirOwnConnectionStringsSaveAtOnce) {
  Engine_Database first(Engine::SQLite, "threads-a");
  Engine_Database second(Engine::SQLite, "threads-b");
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    const std::string text = (t % 2 == 0 ? first : second).Connection_String();
    threads.emplace_back([&failures, text, t] {
      detail::Set_Connection_String(text);
      failures += Save_Readings(100, static_cast<float>(t));
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(first.Query("SELECT group_concat(DISTINCT LATITUDE) FROM (SELECT LATITUDE FROM "
                        "GPS_READINGS ORDER BY 1)"),
            "0.0,2.0");
  EXPECT_EQ(second.Query("SELECT count(DISTINCT GPS_READING_ID) FROM GPS_READINGS"), "200");
}

TEST(Concurrent_Saves, KilledWriterLeavesASoundFileWithEveryReturnedSave) {
  Engine_Database db(Engine::SQLite, "killed-writer");
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  const pid_t child = Fork_Child([&] {
    ::close(pipe_fds[0]);
    Save_Readings(1000000, 5.0f, pipe_fds[1]);
    return 0;
  });
  ::close(pipe_fds[1]);
  std::vector<std::int32_t> reported;
  std::int32_t id = 0;
  while (reported.size() < 200 && ::read(pipe_fds[0], &id, sizeof id) == sizeof id)
    reported.push_back(id);
  ::kill(child, SIGKILL);
  // Ids already in the pipe were returned by Save before the kill.
  while (::read(pipe_fds[0], &id, sizeof id) == sizeof id) reported.push_back(id);
  ::close(pipe_fds[0]);
  EXPECT_EQ(Exit_Status(child), 128 + SIGKILL);
  ASSERT_GE(reported.size(), 200u);

  EXPECT_EQ(db.Query("PRAGMA integrity_check"), "ok");
  std::set<std::int32_t> stored;
  auto rs = db.Open("SELECT GPS_READING_ID FROM GPS_READINGS");
  for (; !rs->At_EOF(); rs->MoveNext()) stored.insert(rs->Field_Value("GPS_READING_ID").To_Long());
  for (std::int32_t r : reported) EXPECT_TRUE(stored.count(r)) << "lost id " << r;
  EXPECT_LE(stored.size(), reported.size() + 1);  // at most the save in flight
}

}  // namespace
}  // namespace morvek
