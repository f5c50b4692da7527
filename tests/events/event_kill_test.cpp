// Writers killed at random moments: four processes save readings and events (each event
// with a new reading) while the test kills one of them with SIGKILL every few
// milliseconds and starts another. Afterwards the file is sound, every save a writer saw
// return is there with the values it wrote, no identifier was handed out twice, and no
// event save left its reading behind without the event.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "morvek/database.hpp"
#include "morvek/geocoded_event.hpp"
#include "morvek/gps_reading.hpp"
#include "support/database_test.hpp"
#include "support/expect_error.hpp"

namespace morvek::test {
namespace {

constexpr int kWriters = 4;
constexpr int kKills = 60;
constexpr std::size_t kMinimum_Saves = 400;
constexpr int kStandaloneLatitude = 100;  // + slot: a reading saved on its own

// What a writer reports after each save returned; written whole to a pipe (atomic, as it
// is shorter than PIPE_BUF), so a report in the pipe is a save that returned.
struct Report {
  std::int32_t kind;  // 'R' a reading alone, 'E' an event with its reading, 'X' a failure
  std::int32_t generation;
  std::int32_t sequence;
  std::int32_t reading_id;
  std::int32_t event_id;
};

// The values a writer gives the save (generation, sequence) of `slot`; the checks below
// recompute them from the row.
void Fill_Reading(GPS_Reading& r, int latitude, int generation, int sequence) {
  r.Set_Latitude(static_cast<float>(latitude));
  r.Set_Longitude(static_cast<float>(generation));
  r.Set_Speed(static_cast<float>(sequence));
  r.Set_Direction(static_cast<float>(sequence % 360));
  r.Set_GMT(40000.0 + sequence / 1024.0);
  r.Set_Locked(sequence % 2 == 1);
}

std::string Event_Name(int generation, int sequence) {
  return "g" + std::to_string(generation) + " s" + std::to_string(sequence);
}

[[noreturn]] void Run_Writer(int slot, int generation, int report_fd) {
  for (std::int32_t sequence = 0;; ++sequence) {
    Report report{'R', generation, sequence, -1, -1};
    try {
      if (sequence % 3 == 0) {
        auto reading = GPS_Reading::Create();
        Fill_Reading(*reading, kStandaloneLatitude + slot, generation, sequence);
        reading->Save();
        report.reading_id = reading->Id();
      } else {
        auto event = Geocoded_Event::Create();
        event->Set_Name(Event_Name(generation, sequence));
        event->Set_Observer("writer " + std::to_string(slot));
        event->Set_Event_Type(static_cast<std::int16_t>(sequence % 100));
        event->Set_Notes("notes of " + Event_Name(generation, sequence));
        Fill_Reading(*event->GPS(), slot, generation, sequence);
        event->Save();
        report = {'E', generation, sequence, event->GPS()->Id(), event->Id()};
      }
    } catch (const std::exception& e) {
      std::fprintf(stderr, "writer %d: save failed: %s\n", slot, e.what());
      report.kind = 'X';
    }
    if (::write(report_fd, &report, sizeof report) != sizeof report) ::_exit(2);
  }
}

struct Writer {
  pid_t pid = -1;
  int fd = -1;
  std::string pending;  // bytes of a report not yet complete
  int slot = 0;
};

class Kill_Storm : public Database_File_Test {
 protected:
  void Start(Writer& w) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const int generation = generations_++;
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      Run_Writer(w.slot, generation, fds[1]);
    }
    ::close(fds[1]);
    w.pid = pid;
    w.fd = fds[0];
    slot_of_generation_[generation] = w.slot;
  }

  // Reads what is in the pipe; at its end (the writer is gone) closes it.
  void Drain(Writer& w) {
    char buffer[4096];
    const ssize_t n = ::read(w.fd, buffer, sizeof buffer);
    if (n <= 0) {
      ::close(w.fd);
      w.fd = -1;
      return;
    }
    w.pending.append(buffer, static_cast<std::size_t>(n));
    while (w.pending.size() >= sizeof(Report)) {
      Report r;
      std::memcpy(&r, w.pending.data(), sizeof r);
      w.pending.erase(0, sizeof r);
      reports_.push_back(r);
    }
  }

  // Waits up to `wait` while reading every writer's reports.
  void Collect_For(std::chrono::milliseconds wait) {
    const auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          until - std::chrono::steady_clock::now());
      std::array<pollfd, kWriters> polls{};
      for (int i = 0; i < kWriters; ++i) polls[i] = {writers_[i].fd, POLLIN, 0};
      if (::poll(polls.data(), kWriters, static_cast<int>(std::max<long>(left.count(), 0))) <= 0)
        return;
      for (int i = 0; i < kWriters; ++i)
        if (polls[i].revents != 0) Drain(writers_[i]);
    }
  }

  void Kill(Writer& w) {
    ::kill(w.pid, SIGKILL);
    int status = 0;
    ::waitpid(w.pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << "writer ended by itself, status " << status;
    while (w.fd >= 0) Drain(w);  // what it reported before it died
  }

  std::array<Writer, kWriters> writers_;
  std::vector<Report> reports_;
  std::map<int, int> slot_of_generation_;
  int generations_ = 0;
};

// Calls `row` with the statement at each row of `sql`.
template <class F>
void For_Each_Row(sqlite3* db, const char* sql, F row) {
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  while (sqlite3_step(stmt) == SQLITE_ROW) row(stmt);
  sqlite3_finalize(stmt);
}

std::string Text(sqlite3_stmt* stmt, int i) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
  return text != nullptr ? text : "NULL";
}

struct Stored_Reading {
  double latitude, longitude, speed, direction, gmt;
  long long locked;
};

struct Stored_Event {
  std::string name, observer, notes;
  int type;
  std::int32_t reading_id;
};

TEST_F(Kill_Storm, EveryReturnedSaveSurvivesAndNothingIsHalfWritten) {
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  for (int i = 0; i < kWriters; ++i) {
    writers_[i].slot = i;
    Start(writers_[i]);
  }
  int kills = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Kills go on until there were enough of them and enough saves returned between them
  // (a loaded machine saves more slowly).
  while ((kills < kKills || reports_.size() < kMinimum_Saves) &&
         std::chrono::steady_clock::now() < deadline) {
    Collect_For(std::chrono::milliseconds(random() % 60));
    Writer& victim = writers_[random() % kWriters];
    Kill(victim);
    ++kills;
    Start(victim);
  }
  Collect_For(std::chrono::milliseconds(20));
  for (Writer& w : writers_) {
    Kill(w);
    ++kills;
  }
  ASSERT_GE(kills, kKills) << "the storm ran out of time";
  ASSERT_GE(reports_.size(), kMinimum_Saves) << "the storm ran out of time";

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  std::string integrity;
  For_Each_Row(db, "PRAGMA integrity_check", [&](sqlite3_stmt* st) { integrity += Text(st, 0); });
  EXPECT_EQ(integrity, "ok");

  std::map<std::int32_t, Stored_Reading> readings;
  For_Each_Row(db,
               "SELECT GPS_READING_ID, LATITUDE, LONGITUDE, SPEED, DIRECTION, GMT, LOCKED "
               "FROM GPS_READINGS",
               [&](sqlite3_stmt* st) {
                 readings[sqlite3_column_int(st, 0)] = {
                     sqlite3_column_double(st, 1), sqlite3_column_double(st, 2),
                     sqlite3_column_double(st, 3), sqlite3_column_double(st, 4),
                     sqlite3_column_double(st, 5), sqlite3_column_int64(st, 6)};
               });
  std::map<std::int32_t, Stored_Event> events;
  For_Each_Row(db,
               "SELECT GEOCODED_EVENT_ID, NAME, OBSERVER_MONIKER, NOTES, EVENT_TYPE_ID, "
               "GPS_READING_ID FROM GEOCODED_EVENTS",
               [&](sqlite3_stmt* st) {
                 events[sqlite3_column_int(st, 0)] = {Text(st, 1), Text(st, 2), Text(st, 3),
                                                      sqlite3_column_int(st, 4),
                                                      sqlite3_column_int(st, 5)};
               });
  sqlite3_close(db);

  // Every row holds what some writer wrote: its values follow from (generation, sequence).
  auto reading_is = [&](const Stored_Reading& s, int latitude, int generation, int sequence) {
    return s.latitude == latitude && s.longitude == generation && s.speed == sequence &&
           s.direction == sequence % 360 && s.gmt == 40000.0 + sequence / 1024.0 &&
           s.locked == (sequence % 2 == 1 ? -1 : 0);
  };
  std::set<std::int32_t> readings_of_events;
  for (const auto& [id, e] : events) {
    int generation = -1, sequence = -1;
    ASSERT_EQ(std::sscanf(e.name.c_str(), "g%d s%d", &generation, &sequence), 2) << e.name;
    const int slot = slot_of_generation_.at(generation);
    EXPECT_EQ(e.observer, "writer " + std::to_string(slot));
    EXPECT_EQ(e.type, sequence % 100);
    EXPECT_EQ(e.notes, "notes of " + e.name);
    ASSERT_TRUE(readings.count(e.reading_id)) << "event " << id << " lost its reading";
    EXPECT_TRUE(reading_is(readings.at(e.reading_id), slot, generation, sequence)) << id;
    EXPECT_TRUE(readings_of_events.insert(e.reading_id).second) << "reading shared " << id;
  }
  int standalone = 0;
  for (const auto& [id, s] : readings) {
    if (s.latitude >= kStandaloneLatitude) {
      ++standalone;
      const int generation = static_cast<int>(s.longitude);
      EXPECT_TRUE(reading_is(s, kStandaloneLatitude + slot_of_generation_.at(generation),
                             generation, static_cast<int>(s.speed)))
          << id;
    } else {
      EXPECT_TRUE(readings_of_events.count(id)) << "orphan reading " << id;
    }
  }

  // Every returned save is there under the identifiers it reported, none given twice.
  std::set<std::int32_t> reported_readings, reported_events;
  int returned = 0;
  for (const Report& r : reports_) {
    ASSERT_NE(r.kind, 'X') << "a save failed (see the writer's text above)";
    ++returned;
    EXPECT_TRUE(reported_readings.insert(r.reading_id).second) << "reading id twice";
    ASSERT_TRUE(readings.count(r.reading_id)) << "lost reading " << r.reading_id;
    EXPECT_EQ(readings.at(r.reading_id).speed, r.sequence);
    EXPECT_EQ(readings.at(r.reading_id).longitude, r.generation);
    if (r.kind == 'E') {
      EXPECT_TRUE(reported_events.insert(r.event_id).second) << "event id twice";
      ASSERT_TRUE(events.count(r.event_id)) << "lost event " << r.event_id;
      EXPECT_EQ(events.at(r.event_id).name, Event_Name(r.generation, r.sequence));
      EXPECT_EQ(events.at(r.event_id).reading_id, r.reading_id);
    }
  }
  // At most the save in flight at each kill is stored without having been reported.
  EXPECT_LE(readings.size() - reported_readings.size(), static_cast<std::size_t>(kills));
  std::printf("kill storm: %d kills, %d returned saves (%zu events, %d lone readings)\n", kills,
              returned, events.size(), standalone);
}

}  // namespace
}  // namespace morvek::test
