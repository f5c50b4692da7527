// The library's loads by identifier and saves on a PostgreSQL server (the tests' private
// cluster on loopback) beside the same work done the way a careful program does it with
// libpq: one connection kept open, each statement prepared once, results read as text
// and copied into structs, each save's inserts in one transaction. Wall time per call,
// on one thread and on eight at once (each thread with its own connection).

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "kept_anchor_rows.hpp"
#include "morvek/database.hpp"
#include "storage/shared_connection.hpp"
#include "support/postgres_cluster.hpp"

namespace {

using morvek::bench::Raw_Event;
using morvek::bench::Raw_Reading;

constexpr int kThreads = 8;

// The cluster's database with the library's tables and one event (with its reading) per
// thread to load.
struct Bench_Server {
  std::string connection_string, conninfo;
  std::int32_t event_ids[kThreads] = {}, reading_ids[kThreads] = {};
  Bench_Server() {
    auto& cluster = morvek::test::Postgres_Cluster::Get();
    if (!cluster.Running()) throw std::runtime_error(cluster.Failure());
    connection_string = cluster.Connection_String();
    conninfo = cluster.Conninfo();
    morvek::Create_Database_For_Connection(connection_string);
    morvek::detail::Set_Connection_String(connection_string);
    for (int t = 0; t < kThreads; ++t) {
      auto event = morvek::bench::New_Library_Event();
      event->Save();
      event_ids[t] = event->Id();
      reading_ids[t] = event->GPS()->Id();
    }
    morvek::Close_Thread_Connections();
  }
};

const Bench_Server* server = nullptr;  // made by main, on the main thread

void Use_Library() { morvek::detail::Set_Connection_String(server->connection_string); }

// The raw program's connection, with its statements prepared once.
struct Raw {
  PGconn* db;
  Raw() : db(PQconnectdb(server->conninfo.c_str())) {
    if (PQstatus(db) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(db));
  }
  ~Raw() { PQfinish(db); }
  void Prepare(const char* name, const std::string& sql) const {
    PGresult* r = PQprepare(db, name, sql.c_str(), 0, nullptr);
    if (PQresultStatus(r) != PGRES_COMMAND_OK) throw std::runtime_error(PQerrorMessage(db));
    PQclear(r);
  }
  PGresult* Run(const char* name, int count, const char* const* values) const {
    return PQexecPrepared(db, name, count, values, nullptr, nullptr, 0);
  }
  void Exec(const char* sql) const { PQclear(PQexec(db, sql)); }
};

float Float(const PGresult* r, int column) {
  return static_cast<float>(std::strtod(PQgetvalue(r, 0, column), nullptr));
}

void Copy_Reading(const PGresult* r, int first, Raw_Reading& out) {
  out.id = static_cast<std::int32_t>(std::strtol(PQgetvalue(r, 0, first), nullptr, 10));
  out.gmt = std::strtod(PQgetvalue(r, 0, first + 1), nullptr);
  out.latitude = Float(r, first + 2);
  out.longitude = Float(r, first + 3);
  out.speed = Float(r, first + 4);
  out.direction = Float(r, first + 5);
  out.locked = PQgetvalue(r, 0, first + 6)[0] == 't';
}

void BM_Reading_Load_by_Id(benchmark::State& state) {
  Use_Library();
  const std::int32_t id = server->reading_ids[state.thread_index()];
  auto r = morvek::GPS_Reading::Create();
  r->Load_by_Id(id);  // opens the thread's connection and prepares, as the anchor does first
  for (auto _ : state) benchmark::DoNotOptimize(r->Load_by_Id(id));
  if (r->Id() != id) state.SkipWithError("no reading loaded");
}
BENCHMARK(BM_Reading_Load_by_Id)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_Reading_Load_by_Id_Raw(benchmark::State& state) {
  Raw raw;
  raw.Prepare("reading", "SELECT * FROM GPS_READINGS WHERE GPS_READING_ID = $1");
  const std::string id = std::to_string(server->reading_ids[state.thread_index()]);
  const char* values[] = {id.c_str()};
  Raw_Reading out;
  for (auto _ : state) {
    PGresult* r = raw.Run("reading", 1, values);
    if (PQntuples(r) == 1) Copy_Reading(r, 0, out);
    PQclear(r);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_Reading_Load_by_Id_Raw)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_Event_Load_by_Id(benchmark::State& state) {
  Use_Library();
  const int t = state.thread_index();
  auto event = morvek::Geocoded_Event::Create();
  event->Load_by_Id(server->event_ids[t]);  // opens the thread's connection and prepares
  for (auto _ : state) benchmark::DoNotOptimize(event->Load_by_Id(server->event_ids[t]));
  if (event->GPS()->Id() != server->reading_ids[t]) state.SkipWithError("no event loaded");
}
BENCHMARK(BM_Event_Load_by_Id)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Event_Load_by_Id)->UseRealTime()->Unit(benchmark::kMicrosecond)->Threads(kThreads);

void BM_Event_Load_by_Id_Raw(benchmark::State& state) {
  Raw raw;
  raw.Prepare("event", std::string(morvek::bench::kRawEventJoin) + "$1");
  const std::string id = std::to_string(server->event_ids[state.thread_index()]);
  const char* values[] = {id.c_str()};
  Raw_Event e;
  for (auto _ : state) {
    PGresult* r = raw.Run("event", 1, values);
    if (PQntuples(r) == 1) {
      e.id = static_cast<std::int32_t>(std::strtol(PQgetvalue(r, 0, 0), nullptr, 10));
      e.name = PQgetvalue(r, 0, 1);
      e.observer = PQgetvalue(r, 0, 2);
      e.event_type = static_cast<std::int16_t>(std::strtol(PQgetvalue(r, 0, 3), nullptr, 10));
      e.notes = PQgetvalue(r, 0, 4);
      Copy_Reading(r, 5, e.reading);
    }
    PQclear(r);
    benchmark::DoNotOptimize(e);
  }
}
BENCHMARK(BM_Event_Load_by_Id_Raw)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Event_Load_by_Id_Raw)->UseRealTime()->Unit(benchmark::kMicrosecond)->Threads(kThreads);

constexpr const char* kInsertReading =
    "INSERT INTO GPS_READINGS (GMT, LOCKED, LATITUDE, LONGITUDE, SPEED, DIRECTION) "
    "VALUES ($1, $2, $3, $4, $5, $6) RETURNING GPS_READING_ID";
constexpr const char* kInsertEvent =
    "INSERT INTO GEOCODED_EVENTS (NAME, OBSERVER_MONIKER, EVENT_TYPE_ID, GPS_READING_ID, NOTES) "
    "VALUES ($1, $2, $3, $4, $5) RETURNING GEOCODED_EVENT_ID";
// The reading's values as the shortest texts that read back as the same numbers.
const char* const kReadingValues[] = {"36892.5",          "true", "35.733898162841797",
                                      "-78.747802734375", "12.5", "271.25"};

std::string Insert(const Raw& raw, const char* name, int count, const char* const* values) {
  PGresult* r = raw.Run(name, count, values);
  std::string id = PQntuples(r) == 1 ? PQgetvalue(r, 0, 0) : "";
  PQclear(r);
  return id;
}

void BM_Reading_Save(benchmark::State& state) {
  Use_Library();
  morvek::bench::New_Library_Reading()->Save();  // opens the connection and prepares
  for (auto _ : state) {
    auto r = morvek::bench::New_Library_Reading();
    benchmark::DoNotOptimize(r->Save());
  }
}
BENCHMARK(BM_Reading_Save)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_Reading_Save_Raw(benchmark::State& state) {
  Raw raw;
  raw.Prepare("reading", kInsertReading);
  for (auto _ : state) {
    raw.Exec("BEGIN");
    benchmark::DoNotOptimize(Insert(raw, "reading", 6, kReadingValues));
    raw.Exec("COMMIT");
  }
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
BENCHMARK(BM_Event_Save)->UseRealTime()->Unit(benchmark::kMicrosecond)->Threads(kThreads);

void BM_Event_Save_Raw(benchmark::State& state) {
  Raw raw;
  raw.Prepare("reading", kInsertReading);
  raw.Prepare("event", kInsertEvent);
  for (auto _ : state) {
    raw.Exec("BEGIN");
    const std::string reading = Insert(raw, "reading", 6, kReadingValues);
    const char* event_values[] = {"bench", "saver", "3", reading.c_str(), "kept"};
    benchmark::DoNotOptimize(Insert(raw, "event", 5, event_values));
    raw.Exec("COMMIT");
  }
}
BENCHMARK(BM_Event_Save_Raw)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Event_Save_Raw)->UseRealTime()->Unit(benchmark::kMicrosecond)->Threads(kThreads);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const Bench_Server made;  // the cluster starts on the main thread, which outlives the runs
  server = &made;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
