// Event sets of 1,000 to 100,000 stored events: loading a set, writing its XML and
// computing its statistics should all grow linearly with the number of events. The
// anchor of the load is a program that runs one join of the same rows on the SQLite C
// API on a connection it keeps open and reads every column of every row.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "kept_anchor_rows.hpp"
#include "morvek/database.hpp"
#include "morvek/geocoded_eventset.hpp"
#include "morvek/object.hpp"
#include "morvek/variant.hpp"
#include "support/engine_database.hpp"

namespace {

// Times loading an event set, writing its XML and computing its statistics, against SQLite files
// that are filled once per event count. Every benchmark first calls Use_Database_Of, directly or
// through Loaded_Set; it fills or reuses the file and points the library at it before the timed
// loop starts. The library benchmarks then work through Geocoded_EventSet, while the two raw ones
// open the same file with the C API and run the join themselves. The files are shared through the
// map in Files(), which main empties after the run.
constexpr int kObservers = 25;
// Events take observer i % 25 and type i % 12, so the number of groups stays fixed while the
// events grow: with 1,000 events each observer has 40, types 0 to 3 have 84 and the others 83.
constexpr int kEventTypes = 12;

void Exec(sqlite3* db, const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    // SQLite's buffer is copied before it is freed, and a null message becomes an empty text
    // because std::string cannot be built from null.
    std::string text = message != nullptr ? message : "";
    sqlite3_free(message);
    throw std::runtime_error(text);
  }
}

// Database files by number of events, built once and removed at the end of the run.
std::map<int, std::unique_ptr<morvek::test::Engine_Database>>& Files() {
  static std::map<int, std::unique_ptr<morvek::test::Engine_Database>> files;
  return files;
}

// A database file holding `count` events, each with its own reading, made the thread's
// database.
void Use_Database_Of(int count) {
  auto& files = Files();
  auto found = files.find(count);
  if (found == files.end()) {
    // The count is part of the name, so files of different sizes stay apart.
    auto file = std::make_unique<morvek::test::Engine_Database>(
        morvek::test::Engine::SQLite, "bench-eventset-" + std::to_string(count));
    const std::string path = file->Path();
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    // One transaction spans the whole fill; otherwise each insert would commit on its own, which
    // is very slow at 100,000 events.
    Exec(db, "BEGIN");
    sqlite3_stmt* reading = nullptr;
    sqlite3_stmt* event = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO GPS_READINGS (GMT, LATITUDE, LONGITUDE, SPEED, DIRECTION, "
                       "LOCKED) VALUES (?1, ?2, ?3, 12.5, 90, 1)",
                       -1, &reading, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO GEOCODED_EVENTS (NAME, OBSERVER_MONIKER, EVENT_TYPE_ID, "
                       "Notes, GPS_READING_ID) VALUES (?1, ?2, ?3, 'seen from the road', ?4)",
                       -1, &event, nullptr);
    // Ids run from 0 to 11, the same values that i % kEventTypes gives the events below.
    for (int i = 0; i < kEventTypes; ++i)
      Exec(db, ("INSERT INTO EVENT_TYPES (EVENT_TYPE_ID, NAME, EVENT_CATEGORY_ID, ICON) "
                "VALUES (" +
                std::to_string(i) + ", 'Type " + std::to_string(i) + "', 1, 'x')")
                   .c_str());
    for (int i = 0; i < count; ++i) {
      // Readings lie one minute apart, since a day has 1,440 minutes: event 1,440 gets 37001.0.
      // Positions move by 0.00001 degrees per event, so even event 99,999 stays just below
      // latitude 36.
      sqlite3_bind_double(reading, 1, 37000.0 + i / 1440.0);
      sqlite3_bind_double(reading, 2, 35.0 + i * 1e-5);
      sqlite3_bind_double(reading, 3, -78.0 - i * 1e-5);
      sqlite3_step(reading);
      // A stepped statement must be reset before its parameters can be bound again in the next
      // round.
      sqlite3_reset(reading);
      // The trailing characters need escaping in XML, so BM_EventSetXml pays for that on every
      // name.
      std::string name = "event " + std::to_string(i) + " <&>";
      std::string observer = "Observer " + std::to_string(i % kObservers);
      sqlite3_bind_text(event, 1, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(event, 2, observer.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(event, 3, i % kEventTypes);
      // This must be read before the event is stepped, because that insert replaces the
      // connection's last rowid with the event's own.
      sqlite3_bind_int64(event, 4, sqlite3_last_insert_rowid(db));
      sqlite3_step(event);
      sqlite3_reset(event);
    }
    // Both statements go before the close; sqlite3_close refuses to close a connection that still
    // has unfinalized statements.
    sqlite3_finalize(reading);
    sqlite3_finalize(event);
    Exec(db, "COMMIT");
    sqlite3_close(db);
    // The file enters the map only after the commit, so an Exec that throws leaves no half-filled
    // entry for a later benchmark to reuse.
    found = files.emplace(count, std::move(file)).first;
  }
  // Done on every call, also for a file that already exists, because the benchmark before may have
  // selected a file of another size.
  morvek::Create_Object("Morvek.Database")
      .Put("ConnectionString", morvek::Variant(found->second->Connection_String()));
}

std::shared_ptr<morvek::Geocoded_EventSet> Loaded_Set(int count) {
  Use_Database_Of(count);
  auto set = morvek::Geocoded_EventSet::Create();
  set->Load_All_for_Observer("%");
  // A set that came up short would make the XML and the statistics look faster than they are, so
  // the run stops instead.
  if (set->Count() != count) throw std::runtime_error("set not fully loaded");
  return set;
}

void BM_LoadEventSet(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Use_Database_Of(count);
  for (auto _ : state) {
    // The set is created and released inside the loop, so the time covers building and freeing the
    // events as well as reading them.
    auto set = morvek::Geocoded_EventSet::Create();
    set->Load_All_for_Observer("%");
    benchmark::DoNotOptimize(set->Count());
  }
  state.SetComplexityN(count);
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_LoadEventSet_Raw_Join(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Use_Database_Of(count);
  sqlite3* db = nullptr;
  // The file is already in the map thanks to Use_Database_Of; at() would throw otherwise. NOMUTEX
  // drops SQLite's locking of the connection, which is fine while one thread uses it.
  sqlite3_open_v2(Files().at(count)->Path().c_str(), &db,
                  SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  for (auto _ : state) {
    sqlite3_stmt* stmt = nullptr;
    // Prepared and finalized in each iteration, so compiling the SQL is part of this time;
    // BM_LoadEventSet_Raw_Structs prepares once outside its loop.
    sqlite3_prepare_v2(db,
                       "SELECT E.*, R.* FROM GEOCODED_EVENTS AS E LEFT JOIN GPS_READINGS AS R "
                       "ON R.GPS_READING_ID = E.GPS_READING_ID WHERE E.OBSERVER_MONIKER LIKE ?1 "
                       "ORDER BY E.GEOCODED_EVENT_ID",
                       -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, "%", -1, SQLITE_STATIC);
    int rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      ++rows;
      for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
        // The type is asked before any value is read, since a read may convert the column.
        // Whatever is not text is read as a double, so a null counts as 0.0.
        if (sqlite3_column_type(stmt, i) == SQLITE_TEXT)
          benchmark::DoNotOptimize(sqlite3_column_text(stmt, i));
        else
          benchmark::DoNotOptimize(sqlite3_column_double(stmt, i));
      }
    }
    sqlite3_finalize(stmt);
    if (rows != count) throw std::runtime_error("raw join read too few rows");
  }
  sqlite3_close(db);
  state.SetComplexityN(count);
  state.SetItemsProcessed(state.iterations() * count);
}

// The same join prepared once, each row copied into a struct with its strings, the way a
// program that keeps what it read does (what the library's set does with its events).
void BM_LoadEventSet_Raw_Structs(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Use_Database_Of(count);
  sqlite3* db = nullptr;
  sqlite3_open_v2(Files().at(count)->Path().c_str(), &db,
                  SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  sqlite3_stmt* stmt = nullptr;
  // The joined string is a temporary that lives until the end of this statement, long enough
  // because SQLite does not need the text after preparing.
  sqlite3_prepare_v2(db,
                     (std::string(morvek::bench::kRawEventColumns) +
                      " WHERE E.OBSERVER_MONIKER LIKE ?1 ORDER BY E.GEOCODED_EVENT_ID")
                         .c_str(),
                     -1, &stmt, nullptr);
  auto text = [stmt](int i) {
    const auto* t = sqlite3_column_text(stmt, i);
    // The length comes from sqlite3_column_bytes after the text call, so it counts UTF-8 bytes and
    // keeps embedded zero bytes. A null column gives an empty string.
    return t != nullptr ? std::string(reinterpret_cast<const char*>(t),
                                      static_cast<std::size_t>(sqlite3_column_bytes(stmt, i)))
                        : std::string();
  };
  for (auto _ : state) {
    // A new vector per iteration puts its growth and its release into the measured time.
    std::vector<morvek::bench::Raw_Event> events;
    sqlite3_bind_text(stmt, 1, "%", -1, SQLITE_STATIC);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      morvek::bench::Raw_Event& e = events.emplace_back();
      // The indexes depend on the column order of kRawEventColumns: the event takes 0 to 4 and its
      // reading 5 to 11.
      e.id = sqlite3_column_int(stmt, 0);
      e.name = text(1);
      e.observer = text(2);
      e.event_type = static_cast<std::int16_t>(sqlite3_column_int(stmt, 3));
      e.notes = text(4);
      e.reading.id = sqlite3_column_int(stmt, 5);
      e.reading.gmt = sqlite3_column_double(stmt, 6);
      e.reading.latitude = static_cast<float>(sqlite3_column_double(stmt, 7));
      e.reading.longitude = static_cast<float>(sqlite3_column_double(stmt, 8));
      e.reading.speed = static_cast<float>(sqlite3_column_double(stmt, 9));
      e.reading.direction = static_cast<float>(sqlite3_column_double(stmt, 10));
      e.reading.locked = sqlite3_column_int(stmt, 11) != 0;
    }
    // Needed before the next iteration binds ?1 again; the statement itself stays prepared.
    sqlite3_reset(stmt);
    if (static_cast<int>(events.size()) != count)
      throw std::runtime_error("raw join read too few rows");
    benchmark::DoNotOptimize(events);
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  state.SetComplexityN(count);
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_EventSetXml(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  auto set = Loaded_Set(count);
  for (auto _ : state) benchmark::DoNotOptimize(set->XML());
  state.SetComplexityN(count);
}

// The three statistics that need no database.
void BM_EventSetCounts(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  auto set = Loaded_Set(count);
  for (auto _ : state) {
    benchmark::DoNotOptimize(set->Count_by_Observer());
    benchmark::DoNotOptimize(set->Unique_Observers());
    benchmark::DoNotOptimize(set->Unique_Event_Types());
  }
  state.SetComplexityN(count);
}

// Counting is linear; the names cost one query per distinct type (a constant here).
void BM_CountByEventType(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  auto set = Loaded_Set(count);
  // Unlike the statistics above this one queries the database, which is still the file Loaded_Set
  // selected.
  for (auto _ : state) benchmark::DoNotOptimize(set->Count_by_Event_Type());
  state.SetComplexityN(count);
}

BENCHMARK(BM_LoadEventSet)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_LoadEventSet_Raw_Join)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_LoadEventSet_Raw_Structs)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
// The range yields both ends and the powers of two between them: 1250, 2048, 4096, 8192 and 10000.
// Each size needs its own file, and the 10,000 one is shared with the load benchmarks.
BENCHMARK(BM_EventSetXml)
    ->RangeMultiplier(2)
    ->Range(1250, 10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_EventSetCounts)
    ->RangeMultiplier(2)
    ->Range(1250, 10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
// With oAuto the library picks the curve that fits best instead of assuming a linear one.
BENCHMARK(BM_CountByEventType)
    ->RangeMultiplier(2)
    ->Range(1250, 10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oAuto);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has removed the flags it knows, so anything left over ends the program before a
  // file is built.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Files().clear();  // removes the files
  return 0;
}
