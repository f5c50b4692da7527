// Many field units, one server: processes saving events into one PostgreSQL database at
// once, and saves across a server that stops and starts again. Every save that returned
// is in the database with its reading; a save the server could not take fails with a
// clear error and leaves its objects ready to be saved again.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "morvek/recordset.hpp"
#include "support/database_test.hpp"
#include "support/expect_error.hpp"

namespace morvek::test {
namespace {

// The event `index` of writer `writer`: its observer, name and reading say whose it is.
std::shared_ptr<Geocoded_Event> Event_Of(int writer, int index) {
  auto event = Geocoded_Event::Create();
  event->Set_Observer("unit " + std::to_string(writer));
  event->Set_Name("event " + std::to_string(index));
  event->Set_Event_Type(static_cast<std::int16_t>(writer));
  event->GPS()->Set_Latitude(static_cast<float>(writer));
  event->GPS()->Set_Speed(static_cast<float>(index));
  event->GPS()->Set_GMT(37000.0 + index / 1440.0);
  return event;
}

// Forks a writer that runs `body`; its identifiers come back through the pipe `fd`.
template <class Body>
pid_t Fork_Writer(int& fd, Body body) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    ::_exit(body(fds[1]));
  }
  ::close(fds[1]);
  fd = fds[0];
  return pid;
}

void Report(int fd, std::int32_t id) {
  if (::write(fd, &id, sizeof id) != sizeof id) ::_exit(3);
}

// Reads the identifiers a writer reported until it closes its pipe.
std::vector<std::int32_t> Read_Reports(int fd) {
  std::vector<std::int32_t> ids;
  std::int32_t id = 0;
  while (::read(fd, &id, sizeof id) == sizeof id) ids.push_back(id);
  ::close(fd);
  return ids;
}

int Exit_Status(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class PostgreSQL_Server : public Database_Test {
 protected:
  // Checks that each reported event is stored, with its reading, as its writer made it.
  void Expect_Stored(int writer, const std::vector<std::int32_t>& ids) {
    for (std::int32_t id : ids) {
      SCOPED_TRACE("event " + std::to_string(id));
      auto loaded = Geocoded_Event::Create();
      loaded->Load_by_Id(id);
      ASSERT_EQ(loaded->Id(), id);
      EXPECT_EQ(loaded->Observer(), "unit " + std::to_string(writer));
      EXPECT_NE(loaded->GPS()->Id(), -1);
      EXPECT_EQ(loaded->GPS()->Latitude(), static_cast<float>(writer));
      const int index = std::stoi(loaded->Name().substr(6));
      EXPECT_EQ(loaded->GPS()->Speed(), static_cast<float>(index));
    }
  }
};

TEST_P(PostgreSQL_Server, EightProcessesSaveFiveHundredEventsEachIntoOneServer) {
  constexpr int kWriters = 8, kEvents = 500;
  std::vector<pid_t> pids(kWriters);
  std::vector<int> fds(kWriters);
  for (int w = 0; w < kWriters; ++w)
    pids[w] = Fork_Writer(fds[w], [w](int fd) {
      for (int i = 0; i < kEvents; ++i) {
        auto event = Event_Of(w, i);
        try {
          if (!event->Save()) return 1;
        } catch (const std::exception& e) {
          std::fprintf(stderr, "writer %d: %s\n", w, e.what());
          return 2;
        }
        Report(fd, event->Id());
      }
      return 0;
    });
  std::vector<std::vector<std::int32_t>> reported(kWriters);
  // Pipes are read as the writers go, so that none of them blocks on a full one.
  std::vector<std::thread> readers;
  for (int w = 0; w < kWriters; ++w)
    readers.emplace_back([&reported, &fds, w] { reported[w] = Read_Reports(fds[w]); });
  for (std::thread& t : readers) t.join();
  std::set<std::int32_t> ids;
  for (int w = 0; w < kWriters; ++w) {
    EXPECT_EQ(Exit_Status(pids[w]), 0) << "writer " << w;
    EXPECT_EQ(reported[w].size(), static_cast<std::size_t>(kEvents));
    ids.insert(reported[w].begin(), reported[w].end());
  }
  EXPECT_EQ(ids.size(), static_cast<std::size_t>(kWriters * kEvents));
  EXPECT_EQ(Count_Rows("GEOCODED_EVENTS"), kWriters * kEvents);
  EXPECT_EQ(Query_Int("SELECT COUNT(DISTINCT GEOCODED_EVENT_ID) FROM GEOCODED_EVENTS"),
            kWriters * kEvents);
  // Every event's reading is there, one reading per event, and it is the writer's own.
  EXPECT_EQ(Count_Rows("GEOCODED_EVENTS E JOIN GPS_READINGS R ON R.GPS_READING_ID = "
                       "E.GPS_READING_ID AND R.LATITUDE = E.EVENT_TYPE_ID"),
            kWriters * kEvents);
  EXPECT_EQ(Count_Rows("GPS_READINGS"), kWriters * kEvents);
  Expect_Stored(3, std::vector<std::int32_t>(reported[3].begin(), reported[3].begin() + 20));
}

// Stopped between two saves: the next save fails with a clear error and keeps its
// objects as they were; once the server is back the same objects save, and nothing
// saved before is gone.
TEST_P(PostgreSQL_Server, ASaveWhileTheServerIsDownFailsClearlyAndSucceedsOnceItIsBack) {
  auto first = Event_Of(1, 1);
  ASSERT_TRUE(first->Save());
  Postgres_Cluster::Get().Stop(false);
  auto second = Event_Of(1, 2);
  try {
    second->Save();
    ADD_FAILURE() << "saved with the server down";
  } catch (const Database_Error& e) {
    EXPECT_EQ(e.Engine_State(), "08001");
    EXPECT_NE(e.Description().find("Connection refused"), std::string::npos) << e.Description();
    EXPECT_EQ(e.Description().find(Postgres_Cluster::Get().Password()), std::string::npos);
  }
  EXPECT_EQ(second->Id(), -1);
  EXPECT_EQ(second->GPS()->Id(), -1);
  EXPECT_TRUE(second->Changed());
  EXPECT_TRUE(second->GPS()->Changed());
  ASSERT_TRUE(Postgres_Cluster::Get().Start()) << Postgres_Cluster::Get().Failure();
  Db().Reconnect();
  EXPECT_TRUE(second->Save());
  // A restart right between two saves, the server stopped as in a crash this time.
  Postgres_Cluster::Get().Stop(true);
  ASSERT_TRUE(Postgres_Cluster::Get().Start()) << Postgres_Cluster::Get().Failure();
  Db().Reconnect();
  auto third = Event_Of(1, 3);
  EXPECT_TRUE(third->Save());
  EXPECT_EQ(Count_Rows("GEOCODED_EVENTS"), 3);
  Expect_Stored(1, {first->Id(), second->Id(), third->Id()});
}

// A writer saves on while the server is killed and started again, twice: saves fail
// while it is down, and every save that returned before, between and after is stored.
TEST_P(PostgreSQL_Server, NoReturnedSaveIsLostWhenTheServerDiesUnderAWriter) {
  int fd = -1;
  const std::string stop_file = (Scratch_Dir() / (Db().Schema() + ".stop")).string();
  const pid_t writer = Fork_Writer(fd, [&stop_file](int out) {
    int failures = 0;
    for (int i = 0; ::access(stop_file.c_str(), F_OK) != 0 && i < 100000; ++i) {
      auto event = Event_Of(4, i);
      try {
        event->Save();
        Report(out, event->Id());
      } catch (const Database_Error& e) {
        // Only the server's going away may fail a save.
        const std::string& state = e.Engine_State();
        if (state.rfind("08", 0) != 0 && state.rfind("57", 0) != 0) {
          std::fprintf(stderr, "writer: unexpected failure: %s\n", e.Description().c_str());
          return 4;
        }
        ++failures;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
    return failures > 0 ? 0 : 5;  // the kills must have been seen
  });
  std::vector<std::int32_t> ids;
  std::thread reader([&] { ids = Read_Reports(fd); });
  for (int kill = 0; kill < 2; ++kill) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Postgres_Cluster::Get().Stop(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(Postgres_Cluster::Get().Start()) << Postgres_Cluster::Get().Failure();
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::fclose(std::fopen(stop_file.c_str(), "w"));
  EXPECT_EQ(Exit_Status(writer), 0);
  reader.join();
  std::remove(stop_file.c_str());
  Db().Reconnect();
  ASSERT_GT(ids.size(), 10u);
  const std::set<std::int32_t> returned(ids.begin(), ids.end());
  EXPECT_EQ(returned.size(), ids.size());
  // Each returned save is stored with the reading it was made with.
  std::set<std::int32_t> stored;
  std::istringstream rows(
      Db().Rows("SELECT E.GEOCODED_EVENT_ID FROM GEOCODED_EVENTS E JOIN GPS_READINGS R ON "
                "R.GPS_READING_ID = E.GPS_READING_ID WHERE R.LATITUDE = 4 AND "
                "E.NAME = 'event ' || CAST(CAST(R.SPEED AS integer) AS text)"));
  for (std::string line; std::getline(rows, line);) stored.insert(std::stoi(line));
  for (std::int32_t id : returned) EXPECT_EQ(stored.count(id), 1u) << "event " << id;
  Expect_Stored(4, std::vector<std::int32_t>(ids.begin(), ids.begin() + 10));
  // Nothing half-written: every stored event has its reading.
  EXPECT_EQ(Count_Rows("GEOCODED_EVENTS E LEFT JOIN GPS_READINGS R ON R.GPS_READING_ID = "
                       "E.GPS_READING_ID WHERE R.GPS_READING_ID IS NULL"),
            0);
}

INSTANTIATE_TEST_SUITE_P(PostgreSQL, PostgreSQL_Server, ::testing::Values(Engine::PostgreSQL),
                         Engine_Name);

}  // namespace
}  // namespace morvek::test
