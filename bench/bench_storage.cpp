// Cost of one reading Save (insert), Load_by_Id and Delete through the library beside the
// raw SQLite C API: once opening and closing a connection per call, and once on a
// connection kept open (the library keeps its own open between calls). Every write is
// durable (synchronous=FULL, one transaction per insert), so writes include the file
// system's flushes.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "morvek/database.hpp"
#include "morvek/gps_reading.hpp"
#include "readings/reading_peer.hpp"
#include "storage/shared_connection.hpp"
#include "support/engine_database.hpp"

namespace {

// The function-local static is built at the first call and lives until the program ends, so the
// library and the raw benchmarks work on one and the same database file.
const std::string& Path() {
  static const morvek::test::Engine_Database db(morvek::test::Engine::SQLite, "bench-storage");
  return db.Path();
}

// Points the library at the file that Raw_Open opens. The library benchmarks call it before their
// timed loop, so setting the string is not measured.
void Use_Library() { morvek::detail::Set_Connection_String("Data Source=" + Path()); }

sqlite3* Raw_Open() {
  sqlite3* db = nullptr;
  sqlite3_open_v2(Path().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  sqlite3_busy_timeout(db, 10000);
  sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
  return db;
}

// No BEGIN is issued, so the insert commits by itself inside sqlite3_step. The row id has to be
// read before the close because it belongs to the connection; the load and delete benchmarks use
// it as GPS_READING_ID.
std::int64_t Raw_Insert() {
  sqlite3* db = Raw_Open();
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO GPS_READINGS (GMT, LOCKED, LATITUDE, LONGITUDE, SPEED, "
                     "DIRECTION) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                     -1, &stmt, nullptr);
  // The values are those Library_Insert sets. 36892.5 is noon on 1/1/2001: the whole part counts
  // days and the half is twelve hours.
  sqlite3_bind_double(stmt, 1, 36892.5);
  sqlite3_bind_int(stmt, 2, -1);
  sqlite3_bind_double(stmt, 3, 35.7339f);
  sqlite3_bind_double(stmt, 4, -78.7478f);
  sqlite3_bind_double(stmt, 5, 12.5f);
  sqlite3_bind_double(stmt, 6, 271.25f);
  sqlite3_step(stmt);
  sqlite3_finalize(stmt);
  const std::int64_t id = sqlite3_last_insert_rowid(db);
  sqlite3_close(db);
  return id;
}

// A new reading is made on each call, so the insert benchmark's time includes creating the object
// and calling its setters, not just Save.
std::int32_t Library_Insert() {
  auto r = morvek::GPS_Reading::Create();
  r->Set_Latitude(35.7339f);
  r->Set_Longitude(-78.7478f);
  r->Set_Speed(12.5f);
  r->Set_Direction(271.25f);
  r->Set_GMT(36892.5);
  r->Set_Locked(true);
  r->Save();
  return r->Id();
}

void BM_Save_Insert_Library(benchmark::State& state) {
  Use_Library();
  for (auto _ : state) benchmark::DoNotOptimize(Library_Insert());
}
BENCHMARK(BM_Save_Insert_Library)->Unit(benchmark::kMicrosecond);

void BM_Save_Insert_Raw(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Raw_Insert());
}
BENCHMARK(BM_Save_Insert_Raw)->Unit(benchmark::kMicrosecond);

// A program that keeps its connection open and inserts each row in a transaction of its
// own, preparing the statement each time.
void BM_Save_Insert_Raw_Kept_Open(benchmark::State& state) {
  sqlite3* db = Raw_Open();
  for (auto _ : state) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO GPS_READINGS (GMT, LOCKED, LATITUDE, LONGITUDE, SPEED, "
                       "DIRECTION) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                       -1, &stmt, nullptr);
    sqlite3_bind_double(stmt, 1, 36892.5);
    sqlite3_bind_int(stmt, 2, -1);
    sqlite3_bind_double(stmt, 3, 35.7339f);
    sqlite3_bind_double(stmt, 4, -78.7478f);
    sqlite3_bind_double(stmt, 5, 12.5f);
    sqlite3_bind_double(stmt, 6, 271.25f);
    sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    benchmark::DoNotOptimize(sqlite3_last_insert_rowid(db));
  }
  sqlite3_close(db);
}
BENCHMARK(BM_Save_Insert_Raw_Kept_Open)->Unit(benchmark::kMicrosecond);

void BM_Load_by_Id_Library(benchmark::State& state) {
  Use_Library();
  // One row is inserted before timing starts, and the same id is then read again and again into
  // one reading, so the table does not grow while the loop runs.
  const std::int32_t id = Library_Insert();
  auto r = morvek::GPS_Reading::Create();
  for (auto _ : state) benchmark::DoNotOptimize(r->Load_by_Id(id));
}
BENCHMARK(BM_Load_by_Id_Library)->Unit(benchmark::kMicrosecond);

void BM_Load_by_Id_Raw(benchmark::State& state) {
  const std::int64_t id = Raw_Insert();
  for (auto _ : state) {
    // Open and close are inside the loop on purpose: this is the variant that pays for a
    // connection on every call.
    sqlite3* db = Raw_Open();
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM GPS_READINGS WHERE GPS_READING_ID = ?1", -1, &stmt,
                       nullptr);
    sqlite3_bind_int64(stmt, 1, id);
    // Reading seven columns makes SQLite decode the row's values, which stepping to the row alone
    // would not do.
    if (sqlite3_step(stmt) == SQLITE_ROW)
      for (int i = 0; i < 7; ++i) benchmark::DoNotOptimize(sqlite3_column_double(stmt, i));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
  }
}
BENCHMARK(BM_Load_by_Id_Raw)->Unit(benchmark::kMicrosecond);

// The same query on a connection kept open: prepared, run and finalized each time.
void BM_Load_by_Id_Raw_Kept_Open(benchmark::State& state) {
  const std::int64_t id = Raw_Insert();
  sqlite3* db = Raw_Open();
  for (auto _ : state) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM GPS_READINGS WHERE GPS_READING_ID = ?1", -1, &stmt,
                       nullptr);
    sqlite3_bind_int64(stmt, 1, id);
    if (sqlite3_step(stmt) == SQLITE_ROW)
      for (int i = 0; i < 7; ++i) benchmark::DoNotOptimize(sqlite3_column_double(stmt, i));
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
}
BENCHMARK(BM_Load_by_Id_Raw_Kept_Open)->Unit(benchmark::kMicrosecond);

// The leanest program: one statement prepared once, reset and run again each time.
void BM_Load_by_Id_Raw_Prepared_Once(benchmark::State& state) {
  const std::int64_t id = Raw_Insert();
  sqlite3* db = Raw_Open();
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "SELECT * FROM GPS_READINGS WHERE GPS_READING_ID = ?1", -1, &stmt,
                     nullptr);
  for (auto _ : state) {
    sqlite3_bind_int64(stmt, 1, id);
    if (sqlite3_step(stmt) == SQLITE_ROW)
      for (int i = 0; i < 7; ++i) benchmark::DoNotOptimize(sqlite3_column_double(stmt, i));
    // The statement must be reset before the next round, since SQLite refuses to bind to a
    // statement that has been stepped and not reset.
    sqlite3_reset(stmt);
  }
  // Finalize comes before close: sqlite3_close refuses to close a connection that still has
  // statements.
  sqlite3_finalize(stmt);
  sqlite3_close(db);
}
BENCHMARK(BM_Load_by_Id_Raw_Prepared_Once)->Unit(benchmark::kMicrosecond);

void BM_Delete_Library(benchmark::State& state) {
  Use_Library();
  auto r = morvek::GPS_Reading::Create();
  for (auto _ : state) {
    state.PauseTiming();
    // Each delete needs a row of its own, so one is inserted while the clock is paused. Raw_Insert
    // commits and closes its connection first, so the row is there for the library's connection.
    const auto id = static_cast<std::int32_t>(Raw_Insert());
    // Gives the reused reading the new row's id, so that Delete has its target without a load
    // beforehand.
    morvek::detail::Reading_Peer::Set_Id(*r, id);
    state.ResumeTiming();
    benchmark::DoNotOptimize(r->Delete());
  }
}
BENCHMARK(BM_Delete_Library)->Unit(benchmark::kMicrosecond);

void BM_Delete_Raw(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    // Only this insert is untimed; opening, preparing, deleting and closing below are all
    // measured.
    const std::int64_t id = Raw_Insert();
    state.ResumeTiming();
    sqlite3* db = Raw_Open();
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "DELETE FROM GPS_READINGS WHERE GPS_READING_ID = ?1", -1, &stmt,
                       nullptr);
    sqlite3_bind_int64(stmt, 1, id);
    sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
  }
}
BENCHMARK(BM_Delete_Raw)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
