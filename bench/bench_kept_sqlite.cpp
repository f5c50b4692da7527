// The library's loads by identifier and saves on an SQLite file beside the same work done
// the way a careful program does it with SQLite's C API: one connection kept open, each
// statement prepared once and reset, the same columns copied into structs, every save a
// durable transaction (synchronous=FULL). Wall time per call.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <stdexcept>
#include <string>

#include "kept_anchor_rows.hpp"
#include "morvek/database.hpp"
#include "storage/shared_connection.hpp"
#include "support/engine_database.hpp"

namespace {

using morvek::bench::Raw_Event;
using morvek::bench::Raw_Reading;

// One file for the run, holding one event with its reading to load.
struct Bench_File {
  // Initialized before the constructor body runs, which needs the path and saves into the file.
  morvek::test::Engine_Database file{morvek::test::Engine::SQLite, "bench-kept-sqlite"};
  std::int32_t event_id = -1, reading_id = -1;
  Bench_File() {
    // The library must be pointed at the file before Save, and the ids can be read only after it.
    morvek::detail::Set_Connection_String("Data Source=" + file.Path());
    auto event = morvek::bench::New_Library_Event();
    event->Save();
    event_id = event->Id();
    reading_id = event->GPS()->Id();
    // Closes what the setup opened on this thread, so the benchmarks start with connections of
    // their own.
    morvek::Close_Thread_Connections();
  }
};

const Bench_File& File() {
  // Built on the first call, whichever benchmark makes it, and kept until the program ends, so all
  // benchmarks share one file and the ids in it.
  static const Bench_File file;
  return file;
}

void Use_Library() { morvek::detail::Set_Connection_String("Data Source=" + File().file.Path()); }

// The raw program's connection and statements.
struct Raw {
  sqlite3* db = nullptr;
  Raw() {
    // Without SQLITE_OPEN_CREATE a missing file is an error instead of a new empty database.
    if (sqlite3_open_v2(File().file.Path().c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
      throw std::runtime_error("cannot open the bench file");
    // Another connection may hold the file's lock; SQLite then retries for up to ten seconds
    // before it reports busy.
    sqlite3_busy_timeout(db, 10000);
    // FULL makes SQLite sync at every commit, and that is most of what a durable save costs.
    sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
  }
  ~Raw() { sqlite3_close_v2(db); }
  // The caller owns the statement and must finalize it. The benchmarks do so before their Raw goes
  // out of scope and closes the connection.
  sqlite3_stmt* Prepare(const std::string& sql) const {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
      throw std::runtime_error(sqlite3_errmsg(db));
    return stmt;
  }
};

std::string Text(sqlite3_stmt* stmt, int i) {
  const auto* text = sqlite3_column_text(stmt, i);
  // The text is fetched before its length, so the byte count belongs to the UTF-8 form. Null
  // becomes an empty string.
  return text != nullptr ? std::string(reinterpret_cast<const char*>(text),
                                       static_cast<std::size_t>(sqlite3_column_bytes(stmt, i)))
                         : std::string();
}

// Reads seven columns in a row starting at first: 0 for a plain reading, 5 in the event join,
// where locked is then column 11.
void Copy_Reading(sqlite3_stmt* stmt, int first, Raw_Reading& r) {
  r.id = sqlite3_column_int(stmt, first);
  r.gmt = sqlite3_column_double(stmt, first + 1);
  r.latitude = static_cast<float>(sqlite3_column_double(stmt, first + 2));
  r.longitude = static_cast<float>(sqlite3_column_double(stmt, first + 3));
  r.speed = static_cast<float>(sqlite3_column_double(stmt, first + 4));
  r.direction = static_cast<float>(sqlite3_column_double(stmt, first + 5));
  r.locked = sqlite3_column_int(stmt, first + 6) != 0;
}

void Bind_Reading(sqlite3_stmt* stmt) {
  sqlite3_bind_double(stmt, 1, morvek::bench::kGmt);
  // Parameters follow the column list of kInsertReading, where LOCKED comes second, whereas
  // Copy_Reading finds it last. The stored -1 reads back as true because the copy tests for
  // nonzero.
  sqlite3_bind_int(stmt, 2, -1);
  sqlite3_bind_double(stmt, 3, morvek::bench::kLatitude);
  sqlite3_bind_double(stmt, 4, morvek::bench::kLongitude);
  sqlite3_bind_double(stmt, 5, morvek::bench::kSpeed);
  sqlite3_bind_double(stmt, 6, morvek::bench::kDirection);
}

// RETURNING hands the new id back as a result row, which is why Insert steps for a row instead of
// asking for the last rowid.
constexpr const char* kInsertReading =
    "INSERT INTO GPS_READINGS (GMT, LOCKED, LATITUDE, LONGITUDE, SPEED, DIRECTION) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6) RETURNING GPS_READING_ID";
constexpr const char* kInsertEvent =
    "INSERT INTO GEOCODED_EVENTS (NAME, OBSERVER_MONIKER, EVENT_TYPE_ID, GPS_READING_ID, NOTES) "
    "VALUES (?1, ?2, ?3, ?4, ?5) RETURNING GEOCODED_EVENT_ID";

// Runs a bound insert and returns the id from its row, or -1 if the first step gives none.
std::int64_t Insert(sqlite3_stmt* stmt) {
  std::int64_t id = -1;
  if (sqlite3_step(stmt) == SQLITE_ROW) id = sqlite3_column_int64(stmt, 0);
  // Steps past the row so that the statement finishes. With the reset after it, no write is left
  // in progress, which would make SQLite refuse the COMMIT that follows.
  sqlite3_step(stmt);
  sqlite3_reset(stmt);
  return id;
}

void BM_Reading_Load_by_Id(benchmark::State& state) {
  Use_Library();
  auto r = morvek::GPS_Reading::Create();
  r->Load_by_Id(File().reading_id);  // opens the connection and prepares, as the anchor does
  for (auto _ : state) benchmark::DoNotOptimize(r->Load_by_Id(File().reading_id));
  // Checked once after the loop, so the test adds nothing to the time yet a load that found
  // nothing is still reported.
  if (r->Id() != File().reading_id) state.SkipWithError("no reading loaded");
}
BENCHMARK(BM_Reading_Load_by_Id)->UseRealTime();

void BM_Reading_Load_by_Id_Raw(benchmark::State& state) {
  Raw raw;
  sqlite3_stmt* stmt = raw.Prepare("SELECT * FROM GPS_READINGS WHERE GPS_READING_ID = ?1");
  Raw_Reading r;
  for (auto _ : state) {
    // Bound again in every iteration though the id never changes, so the cost of binding is
    // counted as for a program that looks up varying ids.
    sqlite3_bind_int(stmt, 1, File().reading_id);
    if (sqlite3_step(stmt) == SQLITE_ROW) Copy_Reading(stmt, 0, r);
    sqlite3_reset(stmt);
    benchmark::DoNotOptimize(r);
  }
  sqlite3_finalize(stmt);
}
BENCHMARK(BM_Reading_Load_by_Id_Raw)->UseRealTime();

void BM_Event_Load_by_Id(benchmark::State& state) {
  Use_Library();
  auto event = morvek::Geocoded_Event::Create();
  event->Load_by_Id(File().event_id);  // opens the connection and prepares
  for (auto _ : state) benchmark::DoNotOptimize(event->Load_by_Id(File().event_id));
  // Comparing the reading's id shows that the event arrived together with its reading.
  if (event->GPS()->Id() != File().reading_id) state.SkipWithError("no event loaded");
}
BENCHMARK(BM_Event_Load_by_Id)->UseRealTime();

void BM_Event_Load_by_Id_Raw(benchmark::State& state) {
  Raw raw;
  // kRawEventJoin ends where the id belongs, so only the parameter in SQLite's notation is added.
  sqlite3_stmt* stmt = raw.Prepare(std::string(morvek::bench::kRawEventJoin) + "?1");
  // Kept across iterations, so its strings can reuse their storage.
  Raw_Event e;
  for (auto _ : state) {
    sqlite3_bind_int(stmt, 1, File().event_id);
    if (sqlite3_step(stmt) == SQLITE_ROW) {
      e.id = sqlite3_column_int(stmt, 0);
      e.name = Text(stmt, 1);
      e.observer = Text(stmt, 2);
      e.event_type = static_cast<std::int16_t>(sqlite3_column_int(stmt, 3));
      e.notes = Text(stmt, 4);
      Copy_Reading(stmt, 5, e.reading);
    }
    sqlite3_reset(stmt);
    benchmark::DoNotOptimize(e);
  }
  sqlite3_finalize(stmt);
}
BENCHMARK(BM_Event_Load_by_Id_Raw)->UseRealTime();

void BM_Reading_Save(benchmark::State& state) {
  Use_Library();
  morvek::bench::New_Library_Reading()->Save();  // opens the connection and prepares
  for (auto _ : state) {
    // A new object per save, so creating it is part of the measured time.
    auto r = morvek::bench::New_Library_Reading();
    benchmark::DoNotOptimize(r->Save());
  }
}
// Wall time matters here because waiting for the disk uses hardly any CPU time.
BENCHMARK(BM_Reading_Save)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_Reading_Save_Raw(benchmark::State& state) {
  Raw raw;
  // IMMEDIATE takes the write lock at the start, so any wait for another connection happens here
  // and not at the insert.
  sqlite3_stmt* begin = raw.Prepare("BEGIN IMMEDIATE");
  sqlite3_stmt* commit = raw.Prepare("COMMIT");
  sqlite3_stmt* insert = raw.Prepare(kInsertReading);
  for (auto _ : state) {
    sqlite3_step(begin);
    sqlite3_reset(begin);
    Bind_Reading(insert);
    benchmark::DoNotOptimize(Insert(insert));
    sqlite3_step(commit);
    sqlite3_reset(commit);
  }
  for (sqlite3_stmt* s : {begin, commit, insert}) sqlite3_finalize(s);
}
BENCHMARK(BM_Reading_Save_Raw)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_Event_Save(benchmark::State& state) {
  Use_Library();
  morvek::bench::New_Library_Event()->Save();  // opens the connection and prepares
  for (auto _ : state) {
    auto event = morvek::bench::New_Library_Event();
    benchmark::DoNotOptimize(event->Save());
  }
}
BENCHMARK(BM_Event_Save)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_Event_Save_Raw(benchmark::State& state) {
  Raw raw;
  sqlite3_stmt* begin = raw.Prepare("BEGIN IMMEDIATE");
  sqlite3_stmt* commit = raw.Prepare("COMMIT");
  sqlite3_stmt* reading = raw.Prepare(kInsertReading);
  sqlite3_stmt* event = raw.Prepare(kInsertEvent);
  for (auto _ : state) {
    sqlite3_step(begin);
    sqlite3_reset(begin);
    Bind_Reading(reading);
    // The reading goes in first because the event stores its id as the fourth parameter.
    const std::int64_t reading_id = Insert(reading);
    sqlite3_bind_text(event, 1, "bench", -1, SQLITE_STATIC);
    sqlite3_bind_text(event, 2, "saver", -1, SQLITE_STATIC);
    sqlite3_bind_int(event, 3, 3);
    sqlite3_bind_int64(event, 4, reading_id);
    sqlite3_bind_text(event, 5, "kept", -1, SQLITE_STATIC);
    benchmark::DoNotOptimize(Insert(event));
    // One commit covers both inserts, so the pair is made durable together and pays for a single
    // transaction.
    sqlite3_step(commit);
    sqlite3_reset(commit);
  }
  for (sqlite3_stmt* s : {begin, commit, reading, event}) sqlite3_finalize(s);
}
BENCHMARK(BM_Event_Save_Raw)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

// The file has no cleanup call of its own: the static in File() is destroyed after the generated
// main returns.
BENCHMARK_MAIN();
