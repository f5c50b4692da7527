// The load test of `morvek serve --ingest`: 1,000 simulated field units report positions
// at once over HTTP (OsmAnd's form, one keep-alive connection each, loopback only) into a
// PostgreSQL database of the private cluster the tests start. Half-way the server is
// killed with SIGKILL and started again; the units reconnect and go on. At the end every
// acknowledged position is looked for in the database.
//
// Printed: positions acknowledged per second, the p50 and p99 of the time from a
// request's first byte sent to its acknowledgement read, before and after the restart,
// and the acknowledged positions missing from the database (must be 0). Beside them, the
// same rows inserted by libpq alone in the server's batch sizes, on one connection (the
// raw baseline of the database on this machine, measured in the same run).
//
//   build/bench/ingest_load [--units 1000] [--rate 25] [--seconds 12] [--threads 8]
//
// Bounded: the units send for --seconds in all (plus the restart), each at most --rate
// positions a second; nothing leaves the loopback interface. Not part of make check:
// make ingest-load runs it.

#include <fcntl.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/postgres_cluster.hpp"
#include "tools/tool_process.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using morvek::test::Postgres_Cluster;

// The defaults offer 1000 x 25 = 25,000 positions a second, above the goal of 20,000 that main
// checks. main clamps each value before use.
struct Settings {
  int units = 1000;
  double rate = 25;  // positions a second per unit
  double seconds = 12;
  int threads = 8;
};

// The first Unix second of the positions' times; each unit's N-th position is at +N s.
constexpr long long First_Second = 1716040800;

// One simulated device with at most one request in flight. Its sequence moves on only after a 200
// reply, so a refused or lost position is sent again with the same time, and acknowledged holds
// each sequence once, in rising order.
struct Unit {
  int index = 0;
  int fd = -1;
  // waiting is true from a complete send until the whole reply is read or the connection breaks;
  // Run sends nothing for the unit meanwhile.
  bool connected = false, waiting = false;
  Clock::time_point next_send{}, sent_at{};
  std::uint32_t sequence = 0;  // of the position in flight, or the next one
  // Reply bytes not yet consumed, since a reply may arrive in several pieces.
  std::string received;
  std::vector<std::uint32_t> acknowledged;
};

// Each thread fills its own figures, so counting needs no lock; main adds them up after joining
// the threads. refused counts complete replies other than 200, failed counts requests lost with
// their connection or not sent whole.
struct Phase_Figures {
  std::vector<double> latencies_ms;
  std::uint64_t acknowledged = 0, refused = 0, failed = 0;
};

// The load of one thread: its units on one epoll.
class Load_Thread {
 public:
  // settings and port are kept as references and must outlive this object.
  Load_Thread(int first, int count, const Settings& settings, const std::atomic<int>& port)
      : settings_(settings), port_(port) {
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    const auto start = Clock::now();
    // At 25 positions a second the period is 40 ms, so the 125 units of one thread start 0.32 ms
    // apart.
    const auto period = Period();
    for (int i = 0; i < count; ++i) {
      Unit unit;
      // The index runs across all threads, because it forms the unit's name and token on the
      // server.
      unit.index = first + i;
      // Spread the units over one period so that they do not all send at once.
      unit.next_send = start + period * i / count;
      units_.push_back(std::move(unit));
    }
  }
  ~Load_Thread() { ::close(epoll_); }

  // Each turn sends for the units that are due, then sleeps in epoll_wait until a reply comes or
  // the next unit is due. Only this thread touches the units while it runs, so main may read them
  // only after the join.
  void Run(const std::atomic<int>& phase, const std::atomic<bool>& stop) {
    std::vector<epoll_event> events(256);
    while (!stop) {
      const auto now = Clock::now();
      // The wait is capped at 20 ms, so a change of stop is noticed soon even when no unit is due.
      Clock::time_point soonest = now + std::chrono::milliseconds(20);
      for (Unit& unit : units_) {
        // A unit whose reply is late skips its turns, so a slow server lowers the offered rate
        // instead of building up a queue.
        if (unit.waiting) continue;
        if (unit.next_send <= now) Send(unit, phase);
        if (!unit.waiting) soonest = std::min(soonest, unit.next_send);
      }
      // The cast rounds down: 0.4 ms becomes 0 and the loop polls rather than sending late. The
      // floor of 0 matters because epoll_wait takes a negative timeout as waiting without limit.
      const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(soonest - now);
      const int ready = ::epoll_wait(epoll_, events.data(), static_cast<int>(events.size()),
                                     static_cast<int>(std::max<long long>(0, wait.count())));
      for (int i = 0; i < ready; ++i) Receive(units_[events[i].data.u32], phase);
    }
    // Requests still in flight at the stop are counted neither as acknowledged nor as failed,
    // though the server may have stored them.
    for (Unit& unit : units_) Disconnect(unit);
  }

  const std::vector<Unit>& Units() const { return units_; }
  // Index 0 holds the figures before the kill, index 1 those after it; main's phase picks the
  // entry.
  Phase_Figures figures[2];

 private:
  std::chrono::nanoseconds Period() const {
    return std::chrono::nanoseconds(static_cast<long long>(1e9 / settings_.rate));
  }

  // Closing the socket also takes it out of the epoll set. A partial reply is thrown away, or it
  // would be read as the start of the next connection's reply. A unit without a socket passes
  // through unharmed.
  void Disconnect(Unit& unit) {
    if (unit.fd >= 0) ::close(unit.fd);
    unit.fd = -1;
    unit.connected = false;
    unit.received.clear();
  }

  bool Connect(Unit& unit) {
    unit.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Turns off Nagle's algorithm, so a small request leaves at once and the measured latency
    // holds no send delay.
    int yes = 1;
    ::setsockopt(unit.fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port_.load()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The connect itself is blocking; the socket becomes non-blocking only afterwards, which
    // Receive needs in order to read until EAGAIN.
    if (::connect(unit.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      Disconnect(unit);
      return false;
    }
    ::fcntl(unit.fd, F_SETFL, ::fcntl(unit.fd, F_GETFL) | O_NONBLOCK);
    epoll_event event{};
    event.events = EPOLLIN;
    // The event carries the unit's position in units_, which Run uses to find it again, so the
    // vector's order must not change after the constructor.
    event.data.u32 = static_cast<std::uint32_t>(&unit - units_.data());
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, unit.fd, &event);
    unit.connected = true;
    return true;
  }

  void Send(Unit& unit, const std::atomic<int>& phase) {
    if (!unit.connected && !Connect(unit)) {
      unit.next_send = Clock::now() + std::chrono::milliseconds(20);  // the server is away
      return;
    }
    const int port = port_.load();
    // The time doubles as the position's identity: sequence 5 is sent as First_Second + 5, and
    // main turns it back into 5 when it checks the database.
    const long long second = First_Second + unit.sequence;
    char request[512];
    const int length = std::snprintf(
        request, sizeof request,
        "GET /?id=unit%d&lat=%.6f&lon=%.6f&timestamp=%lld&speed=%.1f&bearing=%d&hdop=0.9"
        "&token=token-%d HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n\r\n",
        unit.index, 35.0 + unit.index * 1e-3 + unit.sequence * 1e-6, -78.0 - unit.sequence * 1e-6,
        second, 3.0 + unit.sequence % 10, static_cast<int>(unit.sequence % 360), unit.index, port);
    // Taken before the send, so the latency includes the send call itself.
    unit.sent_at = Clock::now();
    // A partly sent request counts as a failure and drops the connection, since the server could
    // not tell where the next request begins. MSG_NOSIGNAL turns a write to a dead server into an
    // error instead of a SIGPIPE that would end the program.
    if (::send(unit.fd, request, static_cast<std::size_t>(length), MSG_NOSIGNAL) != length) {
      ++figures[phase].failed;
      Disconnect(unit);
      unit.next_send = Clock::now() + std::chrono::milliseconds(20);
      return;
    }
    unit.waiting = true;
    // Counts from the planned time, not from now, so small delays do not add up: due at 100 ms and
    // sent at 103 ms, the next is still due at 140 ms.
    unit.next_send += Period();
  }

  // Drains the socket until EAGAIN, then handles at most one reply, which is enough with one
  // request in flight. An incomplete reply stays in received until the next event.
  void Receive(Unit& unit, const std::atomic<int>& phase) {
    char chunk[4096];
    for (;;) {
      const ssize_t n = ::recv(unit.fd, chunk, sizeof chunk, 0);
      if (n > 0) {
        unit.received.append(chunk, static_cast<std::size_t>(n));
        continue;
      }
      // Only EAGAIN means that nothing more is there for now; 0 (closed by the server) and other
      // errors fall through to the disconnect.
      if (n < 0 && errno == EAGAIN) break;
      // The server went away: a request in flight is not acknowledged.
      if (unit.waiting) ++figures[phase].failed;
      unit.waiting = false;
      Disconnect(unit);
      return;
    }
    const std::size_t end = unit.received.find("\r\n\r\n");
    if (end == std::string::npos) return;
    const std::size_t length_at = unit.received.find("Content-Length: ");
    // 16 is the length of "Content-Length: ". A missing header gives npos, which is not below end,
    // so the body counts as empty.
    const std::size_t body =
        length_at < end ? std::strtoul(unit.received.c_str() + length_at + 16, nullptr, 10) : 0;
    if (unit.received.size() < end + 4 + body) return;
    // Skips the 9 characters of "HTTP/1.1 " to reach the status code.
    const int status = std::atoi(unit.received.c_str() + 9);
    const bool closing = unit.received.find("Connection: close") < end;
    unit.received.erase(0, end + 4 + body);
    // The reply counts for the phase in which it arrives, whichever phase it was sent in.
    Phase_Figures& f = figures[phase];
    if (status == 200) {
      ++f.acknowledged;
      f.latencies_ms.push_back(
          std::chrono::duration<double, std::milli>(Clock::now() - unit.sent_at).count());
      unit.acknowledged.push_back(unit.sequence);
      ++unit.sequence;
    } else {
      ++f.refused;  // 429 or 503: sent again at the next turn
    }
    unit.waiting = false;
    if (unit.next_send < Clock::now()) unit.next_send = Clock::now();  // late: send at once
    if (closing) Disconnect(unit);
  }

  const Settings& settings_;
  const std::atomic<int>& port_;
  int epoll_ = -1;
  std::vector<Unit> units_;
};

// Takes an actual sample without interpolating: for 1000 values and p = 0.99, k = 989, the 990th
// smallest. It reorders the caller's vector. With no values it returns NaN, which fails main's "<
// 50" test.
double Percentile(std::vector<double>& values, double p) {
  if (values.empty()) return NAN;
  std::size_t k = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
  std::nth_element(values.begin(), values.begin() + static_cast<long>(k), values.end());
  return values[k];
}

// Several statements may stand in one string; PQexec then returns the result of the last one. The
// caller must PQclear it. A failure ends the program, so callers need no check.
PGresult* Exec(PGconn* db, const std::string& sql) {
  PGresult* result = PQexec(db, sql.c_str());
  const ExecStatusType status = PQresultStatus(result);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    std::fprintf(stderr, "ingest_load: %s: %s", sql.substr(0, 60).c_str(), PQerrorMessage(db));
    std::exit(1);
  }
  return result;
}

// The raw baseline: `count` positions of the server's kind inserted by libpq on one
// connection, in batches of `batch` (readings with RETURNING, then their events), each
// committed: rows per second.
double Raw_Insert_Rate(PGconn* db, int count, int batch) {
  const auto start = Clock::now();
  // count should be a multiple of batch, as 50000 and 250 are (200 rounds); otherwise the last
  // round inserts more positions than the rate counts.
  for (int done = 0; done < count; done += batch) {
    std::string readings =
        "INSERT INTO GPS_READINGS (GMT, LATITUDE, LONGITUDE, SPEED, DIRECTION, LOCKED, HDOP) "
        "VALUES ";
    for (int i = 0; i < batch; ++i)
      readings += std::string(i ? "," : "") + "(45430.5 + " + std::to_string(done + i) +
                  " / 86400.0, 35.5, -78.5, 3, 90, true, 0.9)";
    // The result is that of the INSERT, so ids holds the new reading ids. The transaction stays
    // open until the COMMIT sent with the events, so both inserts of a batch are committed
    // together.
    PGresult* ids = Exec(db, "BEGIN; " + readings + " RETURNING GPS_READING_ID");
    std::string events =
        "INSERT INTO GEOCODED_EVENTS (NAME, OBSERVER_MONIKER, EVENT_TYPE_ID, NOTES, "
        "GPS_READING_ID) VALUES ";
    for (int i = 0; i < PQntuples(ids); ++i)
      events +=
          std::string(i ? "," : "") + "('raw', 'raw', 1, 'osmand', " + PQgetvalue(ids, i, 0) + ")";
    PQclear(ids);
    PQclear(Exec(db, events + "; COMMIT"));
  }
  return count / std::chrono::duration<double>(Clock::now() - start).count();
}

// Port 0 lets the system choose a free port; the restart passes the port found earlier, so the
// units reconnect to the same address. Returns only once the server has printed its ready line, or
// else ends the program.
std::unique_ptr<morvek::test::Tool_Process> Start_Server(const std::string& connection_string,
                                                         int units, int port) {
  morvek::test::Tool_Options options;
  options.timeout = std::chrono::minutes(10);
  auto server = std::make_unique<morvek::test::Tool_Process>(
      std::vector<std::string>{"serve", "--db", connection_string, "--listen", "127.0.0.1:0",
                               "--ingest", "127.0.0.1:" + std::to_string(port), "--unit-rate",
                               "1000", "--ingest-connections", std::to_string(units + 64)},
      options);
  if (!server->Wait_For_Err("Ctrl-C stops", std::chrono::seconds(60))) {
    std::fprintf(stderr, "ingest_load: the server did not start:\n%s\n",
                 server->Err_So_Far().c_str());
    std::exit(1);
  }
  return server;
}

// Reads the chosen port from the server's own start message, so it must follow Start_Server's
// wait. Returns 0 when the marker is not there.
int Port_Of(const morvek::test::Tool_Process& server) {
  const std::string marker = "OwnTracks) on 127.0.0.1:";
  const std::string& err = server.Err_So_Far();
  const std::size_t at = err.find(marker);
  return at == std::string::npos ? 0 : std::atoi(err.c_str() + at + marker.size());
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  // Arguments are taken in pairs: an unknown name is skipped with its value, and a last name
  // without a value is ignored. Text that is no number becomes 0, which the clamps below raise to
  // the minimum.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    if (name == "--units")
      settings.units = std::atoi(argv[i + 1]);
    else if (name == "--rate")
      settings.rate = std::atof(argv[i + 1]);
    else if (name == "--seconds")
      settings.seconds = std::atof(argv[i + 1]);
    else if (name == "--threads")
      settings.threads = std::atoi(argv[i + 1]);
  }
  settings.units = std::clamp(settings.units, 1, 5000);
  settings.threads = std::clamp(settings.threads, 1, 64);
  settings.seconds = std::clamp(settings.seconds, 2.0, 120.0);
  // The upper limit equals the --unit-rate of 1000 given to the server.
  settings.rate = std::clamp(settings.rate, 0.1, 1000.0);

  Postgres_Cluster& cluster = Postgres_Cluster::Get();
  if (!cluster.Running()) {
    std::fprintf(stderr, "ingest_load: the private PostgreSQL cluster did not start: %s\n",
                 cluster.Failure().c_str());
    return 1;
  }
  const std::string schema = "ingest_load";
  // The search path puts unqualified table names into this test's own schema; the server gets the
  // same path through its connection string.
  PGconn* db =
      PQconnectdb(cluster.Conninfo("options='-c search_path=" + schema + ",public'").c_str());
  PQsetNoticeProcessor(
      db, [](void*, const char*) {}, nullptr);
  // Dropping the schema first keeps rows of an earlier run out of the final check.
  PQclear(Exec(db, "DROP SCHEMA IF EXISTS " + schema + " CASCADE; CREATE SCHEMA " + schema));
  const std::string connection_string =
      cluster.Connection_String("Options=\"-c search_path=" + schema + ",public\"");
  {
    // Must run after the schema exists and before the units are inserted, as it sets up the
    // tables.
    morvek::test::Tool_Process init({"db", "init", connection_string});
    morvek::test::Tool_Result r = init.Finish();
    if (r.status != 0) {
      std::fprintf(stderr, "ingest_load: db init failed: %s", r.err.c_str());
      return 1;
    }
  }
  // The units, with tokens token-1, token-2, ... (the server keeps only their digests).
  PQclear(Exec(db,
               "INSERT INTO FIELD_UNITS (NAME, TOKEN_HASH) SELECT 'unit' || i, "
               "encode(sha256(('token-' || i)::bytea), 'hex') FROM generate_series(0, " +
                   std::to_string(settings.units - 1) + ") AS i"));

  std::printf(
      "ingest_load: %d units, %.0f positions a second each, %.0f s, %d client threads; "
      "PostgreSQL %s on loopback\n",
      settings.units, settings.rate, settings.seconds, settings.threads,
      std::to_string(PQserverVersion(db) / 10000).c_str());
  std::fflush(stdout);

  auto server = Start_Server(connection_string, settings.units, 0);
  std::atomic<int> port{Port_Of(*server)};
  std::atomic<int> phase{0};
  std::atomic<bool> stop{false};
  std::vector<std::unique_ptr<Load_Thread>> loads;
  // Rounds up so that no unit is left over: 1000 units on 8 threads give 125 each, while 5 units
  // on 4 threads give 2, 2 and 1, on three threads.
  const int per_thread = (settings.units + settings.threads - 1) / settings.threads;
  for (int first = 0; first < settings.units; first += per_thread)
    loads.push_back(std::make_unique<Load_Thread>(
        first, std::min(per_thread, settings.units - first), settings, port));
  std::vector<std::thread> threads;
  const auto started = Clock::now();
  // The pointer is copied into the lambda because the loop variable changes; the rest is captured
  // by reference and outlives the threads, which are joined below.
  for (auto& load : loads) threads.emplace_back([&, l = load.get()] { l->Run(phase, stop); });

  const auto half = std::chrono::duration<double>(settings.seconds / 2);
  std::this_thread::sleep_for(half);
  const double first_seconds = std::chrono::duration<double>(Clock::now() - started).count();
  // SIGKILL gives the server no chance to finish pending work, so a position acknowledged but not
  // yet committed would show up as missing.
  server->Signal(SIGKILL);  // mid-run, as a crash
  // Waits for the process to end, so that its port is given up before the new server binds it.
  server->Finish();
  const auto killed = Clock::now();
  phase = 1;
  server = Start_Server(connection_string, settings.units, port);
  const double restart_seconds = std::chrono::duration<double>(Clock::now() - killed).count();
  // The second phase is timed from here, which leaves the restart out of its rate.
  const auto resumed = Clock::now();
  std::this_thread::sleep_for(half);
  stop = true;
  // After the join no thread writes to the units or figures, so they can be read below without a
  // lock.
  for (std::thread& t : threads) t.join();
  const double second_seconds = std::chrono::duration<double>(Clock::now() - resumed).count();
  server->Signal(SIGINT);
  server->Finish();

  // Every acknowledged position must be in the database.
  PGresult* stored = Exec(db,
                          "SELECT e.OBSERVER_MONIKER, round((r.GMT - 25569) * 86400) FROM "
                          "GEOCODED_EVENTS e JOIN GPS_READINGS r ON r.GPS_READING_ID = "
                          "e.GPS_READING_ID");
  // Pairs of unit index and sequence. "unit7" at First_Second + 5 becomes (7, 5): the + 4 skips
  // "unit", and 25569 is the day number of 1 January 1970 in GMT. Repeated rows fall together in
  // the set.
  std::set<std::pair<int, long long>> found;
  for (int row = 0; row < PQntuples(stored); ++row)
    found.emplace(std::atoi(PQgetvalue(stored, row, 0) + 4),
                  std::atoll(PQgetvalue(stored, row, 1)) - First_Second);
  // Counts rows, not distinct positions, so it can exceed the acknowledged number when a stored
  // position's reply was lost and the position was sent again.
  const std::size_t rows = static_cast<std::size_t>(PQntuples(stored));
  PQclear(stored);
  std::uint64_t acknowledged = 0, missing = 0;
  Phase_Figures phases[2];
  for (auto& load : loads) {
    for (const Unit& unit : load->Units())
      for (std::uint32_t sequence : unit.acknowledged) {
        ++acknowledged;
        if (found.count({unit.index, sequence}) == 0) ++missing;
      }
    for (int p = 0; p < 2; ++p) {
      Phase_Figures& f = load->figures[p];
      // The raw latencies are merged because percentiles of single threads cannot be combined into
      // one for all.
      phases[p].latencies_ms.insert(phases[p].latencies_ms.end(), f.latencies_ms.begin(),
                                    f.latencies_ms.end());
      phases[p].acknowledged += f.acknowledged;
      phases[p].refused += f.refused;
      phases[p].failed += f.failed;
    }
  }

  // Runs after the server has stopped, so the two do not compete for the database, and after the
  // check above has read its rows.
  const double raw = Raw_Insert_Rate(db, 50000, 250);
  PQfinish(db);

  const char* labels[2] = {"before the kill", "after the restart"};
  const double seconds[2] = {first_seconds, second_seconds};
  for (int p = 0; p < 2; ++p)
    std::printf(
        "  %-18s %8.0f positions/s acknowledged   p50 %6.2f ms   p99 %6.2f ms   "
        "(%llu refused, %llu lost with their connection)\n",
        labels[p], static_cast<double>(phases[p].acknowledged) / seconds[p],
        Percentile(phases[p].latencies_ms, 0.5), Percentile(phases[p].latencies_ms, 0.99),
        static_cast<unsigned long long>(phases[p].refused),
        static_cast<unsigned long long>(phases[p].failed));
  std::printf("  restart after kill -9: %.2f s until the server listened again\n", restart_seconds);
  std::printf("  acknowledged %llu, stored %zu, acknowledged but missing %llu (must be 0)\n",
              static_cast<unsigned long long>(acknowledged), rows,
              static_cast<unsigned long long>(missing));
  std::printf(
      "  raw baseline: libpq alone, batches of 250, one connection: %.0f positions/s; "
      "the server before the kill reaches %.2f of it\n",
      raw, static_cast<double>(phases[0].acknowledged) / seconds[0] / raw);
  // Only the phase before the kill is held to the speed goal.
  const bool goals = static_cast<double>(phases[0].acknowledged) / seconds[0] >= 20000 &&
                     Percentile(phases[0].latencies_ms, 0.99) < 50;
  std::printf("  goal (>= 20000 positions/s, p99 < 50 ms, none missing): %s\n",
              goals && missing == 0 ? "met" : "NOT met");
  // The exit status depends on missing positions alone; an unmet speed goal is just printed, as it
  // varies with the machine.
  return missing == 0 ? 0 : 1;
}
