// Event Save, event Load_by_Id and the load of a set of 10,000 events through the
// library on each engine of this build (an SQLite file; a private PostgreSQL cluster on
// loopback, as the tests start it), each beside the same work done with the engine's own
// C API: the same connections opened and closed, the same rows written and read.

#include <benchmark/benchmark.h>
#if MORVEK_WITH_POSTGRES
#include <libpq-fe.h>
#endif
#include <sqlite3.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "morvek/database.hpp"
#include "morvek/geocoded_event.hpp"
#include "morvek/geocoded_eventset.hpp"
#include "morvek/gps_reading.hpp"
#include "storage/shared_connection.hpp"
#include "support/engine_database.hpp"
#include "support/test_engines.hpp"

namespace {

using morvek::test::Engine;

// Sizes the seeded set, picks the id to load (its half, 5000) and gives the count the set load
// must reach.
constexpr int kSet_Size = 10000;

// One database per engine for the whole run, holding `kSet_Size` events of the observer
// "set" (with their readings), removed at exit.
struct Bench_Database {
  morvek::test::Engine_Database db;

  // Fills the new database with readings numbered 1 to kSet_Size and one event for each. The
  // events get their ids from the engine, and the load benchmarks rely on id 5000 being among
  // them.
  explicit Bench_Database(Engine engine) : db(engine, "bench-engines") {
    // Ten thousand readings and their events, written by the engine itself in one go.
    const std::string readings =
        "INSERT INTO GPS_READINGS (GPS_READING_ID, GMT, LATITUDE, LONGITUDE, SPEED, "
        "DIRECTION, LOCKED) ";
    // Selects every row of GPS_READINGS, so it must run after the readings are in and while the
    // table holds nothing else.
    const std::string events =
        "INSERT INTO GEOCODED_EVENTS (NAME, OBSERVER_MONIKER, EVENT_TYPE_ID, NOTES, "
        "GPS_READING_ID) SELECT 'event', 'set', 3, '', GPS_READING_ID FROM GPS_READINGS";
    const std::string count = std::to_string(kSet_Size);
    // The two branches write the same values. SQLite counts with a recursive query, whose
    // condition i < 10000 makes 10000 the last number, and stores the lock as -1; the other branch
    // uses generate_series and a boolean. Readings are a minute apart: i = 1440 gives 37001.
    if (engine == Engine::SQLite)
      db.Exec("BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
              count + ") " + readings +
              "SELECT i, 37000 + i / 1440.0, 35.5, -78.5, i, 90, -1 FROM n; " + events +
              "; COMMIT;");
    else
      db.Exec(readings +
              "SELECT i, 37000 + i / 1440.0, 35.5, -78.5, i, 90, true FROM generate_series(1, " +
              count + ") AS i; " + events);
  }
};

// Builds an engine's database on first request and hands out the same one afterwards. The
// benchmarks call this before their timed loops, so the seeding is not measured. The map's keys
// are views, so the text behind an engine's name has to outlive the map.
const Bench_Database& Database_Of(Engine engine) {
  static std::map<std::string_view, std::unique_ptr<Bench_Database>> databases;
  auto& database = databases[engine.Name()];
  if (!database) database = std::make_unique<Bench_Database>(engine);
  return *database;
}

// Points the library at the engine's database, so a library benchmark calls it before touching an
// event or a set. The raw benchmarks skip it and connect by path or conninfo themselves.
void Use(Engine engine) {
  morvek::detail::Set_Connection_String(Database_Of(engine).db.Connection_String());
}

// An unsaved event with its reading filled in. The observer "saver" differs from "set", which
// keeps saved events out of the set the load benchmarks count.
std::shared_ptr<morvek::Geocoded_Event> New_Event() {
  auto event = morvek::Geocoded_Event::Create();
  event->Set_Name("bench");
  event->Set_Observer("saver");
  event->Set_Event_Type(3);
  event->GPS()->Set_Latitude(35.7339f);
  event->GPS()->Set_Longitude(-78.7478f);
  event->GPS()->Set_Speed(12.5f);
  event->GPS()->Set_GMT(36892.5);
  event->GPS()->Set_Locked(true);
  return event;
}

void BM_Event_Save(benchmark::State& state, Engine engine) {
  Use(engine);
  for (auto _ : state) {
    // A new event per iteration makes each Save an insert of a new pair; building the object is
    // timed with it.
    auto event = New_Event();
    benchmark::DoNotOptimize(event->Save());
  }
}

void BM_Event_Load_by_Id(benchmark::State& state, Engine engine) {
  Use(engine);
  auto event = morvek::Geocoded_Event::Create();
  for (auto _ : state) benchmark::DoNotOptimize(event->Load_by_Id(kSet_Size / 2));
  // Checked once after the loop, so the check costs the timing nothing. A reading id of -1 is
  // taken to mean that no event was loaded, and the run is reported as an error instead of a fast
  // time.
  if (event->GPS()->Id() == -1) state.SkipWithError("no event loaded");
}

void BM_Event_Set_Load(benchmark::State& state, Engine engine) {
  Use(engine);
  auto set = morvek::Geocoded_EventSet::Create();
  // One set object is loaded again and again. The count check below holds over several iterations
  // only if each load replaces the earlier contents: adding to them would give 20000 after two.
  for (auto _ : state) benchmark::DoNotOptimize(set->Load_All_for_Observer("set"));
  if (set->Count() != kSet_Size) state.SkipWithError("the set is incomplete");
  state.SetItemsProcessed(state.iterations() * kSet_Size);
}

// The engines' own C APIs doing the same: a connection per operation as the library
// opens them, the pair written in one transaction, the set read in one joined query.

void BM_Raw_Event_Save(benchmark::State& state, Engine engine) {
  const morvek::test::Engine_Database& db = Database_Of(engine).db;
  for (auto _ : state) {
    if (engine == Engine::SQLite) {
      sqlite3* c = nullptr;
      sqlite3_open_v2(db.Path().c_str(), &c, SQLITE_OPEN_READWRITE, nullptr);
      sqlite3_exec(c, "PRAGMA synchronous=FULL; BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
      sqlite3_stmt* s = nullptr;
      sqlite3_prepare_v2(c,
                         "INSERT INTO GPS_READINGS (GMT, LOCKED, LATITUDE, LONGITUDE, SPEED, "
                         "DIRECTION) VALUES (?1, -1, ?2, ?3, ?4, 0)",
                         -1, &s, nullptr);
      sqlite3_bind_double(s, 1, 36892.5);
      // The float literals are widened to double on binding, which stores the same rounded values
      // the library's float setters receive.
      sqlite3_bind_double(s, 2, 35.7339f);
      sqlite3_bind_double(s, 3, -78.7478f);
      sqlite3_bind_double(s, 4, 12.5f);
      sqlite3_step(s);
      sqlite3_finalize(s);
      // Finalizing the statement leaves this value alone, but the next insert changes it, so it is
      // kept before the event is written.
      const std::int64_t reading = sqlite3_last_insert_rowid(c);
      sqlite3_prepare_v2(c,
                         "INSERT INTO GEOCODED_EVENTS (NAME, OBSERVER_MONIKER, EVENT_TYPE_ID, "
                         "NOTES, GPS_READING_ID) VALUES ('bench', 'raw', 3, '', ?1)",
                         -1, &s, nullptr);
      sqlite3_bind_int64(s, 1, reading);
      sqlite3_step(s);
      sqlite3_finalize(s);
      sqlite3_exec(c, "COMMIT", nullptr, nullptr, nullptr);
      // The statements are finalized by now; sqlite3_close refuses to close a connection that
      // still has any.
      sqlite3_close(c);
    }
#if MORVEK_WITH_POSTGRES
    if (engine == Engine::PostgreSQL) {
      PGconn* c = PQconnectdb(db.Conninfo().c_str());
      PQclear(PQexec(c, "BEGIN"));
      // The same floats written out as exact decimals: 35.7339f is 35.733898162841797 as a double.
      // The parameters travel as text and the server infers their types.
      const char* reading_values[] = {"36892.5", "35.733898162841797", "-78.747802734375", "12.5"};
      PGresult* r = PQexecParams(c,
                                 "INSERT INTO GPS_READINGS (GMT, LOCKED, LATITUDE, LONGITUDE, "
                                 "SPEED, DIRECTION) VALUES ($1, true, $2, $3, $4, 0) "
                                 "RETURNING GPS_READING_ID",
                                 4, nullptr, reading_values, nullptr, nullptr, 0);
      // Copied into a string because PQgetvalue points into the result, which the next line frees.
      // The copy must then live until the event's insert has been sent, as event_values holds only
      // its pointer.
      const std::string reading = PQgetvalue(r, 0, 0);
      PQclear(r);
      const char* event_values[] = {reading.c_str()};
      // The returned event id is not read; clearing the result drops it.
      PQclear(PQexecParams(c,
                           "INSERT INTO GEOCODED_EVENTS (NAME, OBSERVER_MONIKER, EVENT_TYPE_ID, "
                           "NOTES, GPS_READING_ID) VALUES ('bench', 'raw', 3, '', $1) "
                           "RETURNING GEOCODED_EVENT_ID",
                           1, nullptr, event_values, nullptr, nullptr, 0));
      PQclear(PQexec(c, "COMMIT"));
      PQfinish(c);
    }
#endif
  }
}

// The event's row and its reading's row, each on a connection of its own.
void BM_Raw_Event_Load_by_Id(benchmark::State& state, Engine engine) {
  const morvek::test::Engine_Database& db = Database_Of(engine).db;
  const std::string id = std::to_string(kSet_Size / 2);
  for (auto _ : state) {
    // Both queries ask for id 5000. The event's GPS_READING_ID is not followed, so the second
    // query does not depend on what the first one returned.
    for (const char* sql : {"SELECT * FROM GEOCODED_EVENTS WHERE GEOCODED_EVENT_ID = ",
                            "SELECT * FROM GPS_READINGS WHERE GPS_READING_ID = "}) {
      const std::string text = sql + id;
      if (engine == Engine::SQLite) {
        sqlite3* c = nullptr;
        sqlite3_open_v2(db.Path().c_str(), &c, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(c, text.c_str(), -1, &s, nullptr);
        // One step is enough for a lookup by id. Each column is then fetched as text, so the cost
        // of getting the values out is part of the time.
        if (sqlite3_step(s) == SQLITE_ROW)
          for (int i = 0; i < sqlite3_column_count(s); ++i)
            benchmark::DoNotOptimize(sqlite3_column_text(s, i));
        sqlite3_finalize(s);
        sqlite3_close(c);
      }
#if MORVEK_WITH_POSTGRES
      if (engine == Engine::PostgreSQL) {
        PGconn* c = PQconnectdb(db.Conninfo().c_str());
        PGresult* r = PQexec(c, text.c_str());
        for (int i = 0; i < PQnfields(r); ++i) benchmark::DoNotOptimize(PQgetvalue(r, 0, i));
        PQclear(r);
        PQfinish(c);
      }
#endif
    }
  }
}

void BM_Raw_Event_Set_Load(benchmark::State& state, Engine engine) {
  const morvek::test::Engine_Database& db = Database_Of(engine).db;
  // The pattern has no wildcard, so it matches the whole name, and the rows added by the save
  // benchmarks ("saver" and "raw") stay out of the result. The join puts an event and its reading
  // in one row, where the load by id needs two queries.
  const char* sql =
      "SELECT E.*, R.* FROM GEOCODED_EVENTS AS E JOIN GPS_READINGS AS R ON "
      "R.GPS_READING_ID = E.GPS_READING_ID WHERE E.OBSERVER_MONIKER LIKE 'set' "
      "ORDER BY E.GEOCODED_EVENT_ID";
  for (auto _ : state) {
    if (engine == Engine::SQLite) {
      sqlite3* c = nullptr;
      sqlite3_open_v2(db.Path().c_str(), &c, SQLITE_OPEN_READWRITE, nullptr);
      sqlite3_stmt* s = nullptr;
      sqlite3_prepare_v2(c, sql, -1, &s, nullptr);
      // SQLite produces each row as it is stepped, so query and reading are interleaved here.
      while (sqlite3_step(s) == SQLITE_ROW)
        for (int i = 0; i < sqlite3_column_count(s); ++i)
          benchmark::DoNotOptimize(sqlite3_column_text(s, i));
      sqlite3_finalize(s);
      sqlite3_close(c);
    }
#if MORVEK_WITH_POSTGRES
    if (engine == Engine::PostgreSQL) {
      PGconn* c = PQconnectdb(db.Conninfo().c_str());
      // PQexec returns once the whole result is in client memory; the loops below only walk over
      // it.
      PGresult* r = PQexec(c, sql);
      for (int row = 0; row < PQntuples(r); ++row)
        for (int i = 0; i < PQnfields(r); ++i) benchmark::DoNotOptimize(PQgetvalue(r, row, i));
      PQclear(r);
      PQfinish(c);
    }
#endif
  }
  state.SetItemsProcessed(state.iterations() * kSet_Size);
}

// Whether this program has the engine's own C API for the raw baselines.
bool Has_Raw_Baseline(Engine engine) {
  // The macro is used here as a value, so the build must define it as 0 or 1 even without
  // PostgreSQL. With 0 the second half is false and only SQLite has a baseline.
  return engine == Engine::SQLite || (MORVEK_WITH_POSTGRES && engine == Engine::PostgreSQL);
}

using Engine_Benchmark = void (*)(benchmark::State&, Engine);

// Registers `function` as `name`/<engine> for every engine of this build (that has a raw
// baseline, for the raw ones), in the registry's order.
void Register(const std::string& name, Engine_Benchmark function, benchmark::TimeUnit unit,
              bool raw = false) {
  for (Engine engine : morvek::test::Engines()) {
    if (raw && !Has_Raw_Baseline(engine)) continue;
    // The engine is stored with the benchmark and passed to the function as its second argument on
    // each run.
    auto* b = benchmark::RegisterBenchmark((name + "/" + std::string(engine.Name())).c_str(),
                                           function, engine);
    b->Unit(unit);
    // A set load from a server takes long enough to be timed once.
    if (name == "BM_Event_Set_Load") {
      if (engine == Engine::SQLite)
        b->MinTime(2);
      else
        b->Iterations(1);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Registration happens at run time because the list of engines comes from a call, and it must
  // precede RunSpecifiedBenchmarks, which runs only what is registered by then.
  Register("BM_Event_Save", BM_Event_Save, benchmark::kMicrosecond);
  Register("BM_Event_Load_by_Id", BM_Event_Load_by_Id, benchmark::kMicrosecond);
  Register("BM_Event_Set_Load", BM_Event_Set_Load, benchmark::kMillisecond);
  Register("BM_Raw_Event_Save", BM_Raw_Event_Save, benchmark::kMicrosecond, true);
  Register("BM_Raw_Event_Load_by_Id", BM_Raw_Event_Load_by_Id, benchmark::kMicrosecond, true);
  Register("BM_Raw_Event_Set_Load", BM_Raw_Event_Set_Load, benchmark::kMillisecond, true);
  // Removes the flags the benchmark library knows from argv, so whatever the next line still finds
  // is a mistyped option and ends the program with status 1.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
