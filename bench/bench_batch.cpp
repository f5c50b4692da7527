// An import: events, each with its new reading, saved in one Batch_Scope and committed,
// beside a program that inserts the same rows on the SQLite C API in one transaction with
// two statements prepared once. Both commit durably (synchronous=FULL) at the end.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "morvek/database.hpp"
#include "morvek/geocoded_event.hpp"
#include "morvek/gps_reading.hpp"
#include "storage/shared_connection.hpp"
#include "support/engine_database.hpp"

namespace {

// The database is made on the first call and shared by both benchmarks. No rows are deleted
// between iterations, so the tables keep growing over the run.
const std::string& Path() {
  static const morvek::test::Engine_Database db(morvek::test::Engine::SQLite, "bench-batch");
  return db.Path();
}

void BM_Import_Batch_Library(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  morvek::detail::Set_Connection_String("Data Source=" + Path());
  for (auto _ : state) {
    // The scope opens and commits inside the timed loop, so each iteration is one whole import of
    // count events.
    morvek::Batch_Scope batch;
    for (int i = 0; i < count; ++i) {
      auto event = morvek::Geocoded_Event::Create();
      event->Set_Name("fix");
      event->Set_Observer("importer");
      event->Set_Event_Type(3);
      // Each fix is one second after the last, as a fraction of a day: i = 43200 gives 40000.5.
      // The latitude step of 1e-5 is still above the float spacing near 35, about 4e-6, so
      // neighbouring fixes differ.
      event->GPS()->Set_GMT(40000.0 + i / 86400.0);
      event->GPS()->Set_Latitude(35.0f + static_cast<float>(i) * 1e-5f);
      event->GPS()->Set_Longitude(-78.0f);
      event->GPS()->Set_Speed(12.5f);
      event->GPS()->Set_Direction(90.0f);
      event->GPS()->Set_Locked(true);
      event->Save();
    }
    batch.Commit();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_Import_Batch_Library)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_Import_Raw_One_Transaction(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  sqlite3* db = nullptr;
  // One thread uses this connection, so SQLite's own locking of it can be left out. It opens
  // before the timed loop.
  sqlite3_open_v2(Path().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  // Set ahead of BEGIN, because SQLite refuses to change this setting inside a transaction.
  sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
  for (auto _ : state) {
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt* reading = nullptr;
    sqlite3_stmt* event = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO GPS_READINGS (GMT, LOCKED, LATITUDE, LONGITUDE, SPEED, "
                       "DIRECTION) VALUES (?1, -1, ?2, -78, 12.5, 90)",
                       -1, &reading, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO GEOCODED_EVENTS (NAME, OBSERVER_MONIKER, EVENT_TYPE_ID, "
                       "GPS_READING_ID, NOTES) VALUES ('fix', 'importer', 3, ?1, '')",
                       -1, &event, nullptr);
    for (int i = 0; i < count; ++i) {
      sqlite3_bind_double(reading, 1, 40000.0 + i / 86400.0);
      // Computed in float and then widened, so the stored number matches the one given to
      // Set_Latitude above.
      sqlite3_bind_double(reading, 2, 35.0f + static_cast<float>(i) * 1e-5f);
      sqlite3_step(reading);
      // A statement must be reset before its parameters can be bound again for the next row.
      sqlite3_reset(reading);
      // Read between the two inserts: the event's own insert replaces the connection's last rowid.
      sqlite3_bind_int64(event, 1, sqlite3_last_insert_rowid(db));
      sqlite3_step(event);
      sqlite3_reset(event);
    }
    sqlite3_finalize(reading);
    sqlite3_finalize(event);
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
      throw std::runtime_error("commit failed");
  }
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_Import_Raw_One_Transaction)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
