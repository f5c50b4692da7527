/*
 * Reads the ingest options of serve and runs what they ask for, from opening the database to the
 * closing summary. The constructor builds the unit registry and the writer, then binds a listener
 * for each protocol given; Start begins serving and Stop ends it. Both listeners share the one
 * registry and the one writer, so these are built first and stopped or destroyed last.
 */
#include "ingest_service.hpp"

#include <sys/resource.h>

#include <algorithm>

#include <cstdio>

#include "database_file.hpp"
#include "elastic_task_queue.hpp"
#include "field_units.hpp"

namespace morvek::tool {
namespace {

constexpr auto Reload_Period = std::chrono::seconds(1);
constexpr std::size_t First_Threads = 8;

Listen_Address Ingest_Address(const std::string& text, std::string_view option) {
  if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos)
    return Parse_Listen_Address("127.0.0.1:" + text, option);
  return Parse_Listen_Address(text, option);
}

void Say_Where(const char* what, const Listen_Address& address, int port) {
  std::fprintf(stderr, "serve: %s on %s\n", what, address.Text(port).c_str());
  if (!address.Loopback())
    std::fprintf(stderr,
                 "serve: %s is reachable from other machines, and tokens cross the network as "
                 "they are: put a TLS proxy in front of it\n",
                 address.Text(port).c_str());
}

// A connection is a descriptor: many units at once need more than the 1,024 a process
// starts with on many systems. The limit goes up to what the system allows.
void Allow_Connections(std::size_t connections) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  // Two descriptors for each connection and 256 for the rest of the process: 256 connections want
  // 768, and 512 want 1,280.
  const rlim_t wanted = static_cast<rlim_t>(2 * connections + 256);
  if (limit.rlim_cur >= wanted) return;
  // Only the soft limit moves, and no further than the hard one: wanting 1,280 under a hard limit
  // of 1,024 gives 1,024. A failure is passed over, and the service runs with the limit it has.
  limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace

const std::vector<Accepted_Option>& Ingest_Option_List() {
  static const std::vector<Accepted_Option> options = {
      {"--ingest", Takes_Value},      {"--ingest-nmea", Takes_Value},
      {"--ingest-type", Takes_Value}, {"--unit-rate", Takes_Value},
      {"--unit-open", Takes_Value},   {"--ingest-connections", Takes_Value}};
  return options;
}

Ingest_Options Parse_Ingest_Options(const Command_Line& line) {
  Ingest_Options options;
  if (std::optional<std::string> http = line.Value("--ingest"))
    options.http = Ingest_Address(*http, "--ingest");
  if (std::optional<std::string> nmea = line.Value("--ingest-nmea"))
    options.nmea = Ingest_Address(*nmea, "--ingest-nmea");
  const bool ingest = options.http || options.nmea;
  // Without a listener these options would have no effect, so naming one is an error rather than
  // silently ignored.
  for (const char* name : {"--ingest-type", "--unit-rate", "--unit-open", "--ingest-connections"})
    if (!ingest && line.Has(name))
      throw Usage_Error(std::string(name) + " goes with --ingest or --ingest-nmea");
  // The upper bound is the largest value of the 16-bit event type that a pending position holds.
  options.event_type = static_cast<int>(line.Whole_Number("--ingest-type", 1, 0, 32767));
  options.limits.rate = line.Positive_Number("--unit-rate", options.limits.rate);
  // Ten seconds' worth of positions, but at least 20: a rate of 1 gives 20, a rate of 5 gives 50.
  // The rate must be read before this line.
  options.limits.burst = std::max(20.0, 10 * options.limits.rate);
  options.limits.most_open = static_cast<int>(line.Whole_Number("--unit-open", 4, 1, 1000));
  options.most_connections =
      static_cast<std::size_t>(line.Whole_Number("--ingest-connections", 256, 1, 10000));
  return options;
}

Ingest_Service::Ingest_Service(const std::string& database, const Ingest_Options& options)
    : options_(options) {
  Require_Field_Units(database);
  Require_Event_Type(options.event_type);
  // Each listener has its own allowance of most_connections, so two listeners double the need.
  Allow_Connections(options.most_connections * (options.http && options.nmea ? 2 : 1));
  const std::string connection_string = Connection_String_Of(database);
  // The handlers keep references to the registry and the writer, so both must exist before any
  // listener. They are also declared ahead of the listeners in the class, and so are destroyed
  // after them.
  units_ = std::make_unique<Unit_Registry>(connection_string, options.limits, Reload_Period);
  writer_ = std::make_unique<Position_Writer>(connection_string, Position_Writer::Limits{});
  if (options.http) {
    http_ = std::make_unique<Http_Listener>(1);
    httplib::Server& server = http_->Routes();
    const std::size_t most = options.most_connections;
    // The server calls this later and owns the queue it returns. `most` is captured by value
    // because `options` may be gone by then.
    server.new_task_queue = [most] { return new Elastic_Task_Queue(First_Threads, most); };
    server.set_tcp_nodelay(true);  // an acknowledgement is one small write: send it now
    server.set_payload_max_length(Most_Request_Bytes);
    Add_Ingest_Routes(server, *units_, *writer_, options.event_type, tally_);
    // Keeps the port that was really bound, which differs from the one asked for when that was 0;
    // Start prints it.
    options_.http->port = http_->Bind(*options.http);
  }
  if (options.nmea) {
    nmea_ = std::make_unique<Nmea_Ingest>(*units_, *writer_, options.event_type,
                                          options.most_connections);
    options_.nmea->port = nmea_->Bind(*options.nmea);
  }
}

// Does nothing more after an explicit Stop, because of stopped_.
Ingest_Service::~Ingest_Service() { Stop(); }

void Ingest_Service::Start() {
  if (http_) {
    http_->Start();
    Say_Where("positions over HTTP (OsmAnd, Traccar Client, OwnTracks)", *options_.http,
              options_.http->port);
  }
  if (nmea_) {
    nmea_->Start();
    Say_Where("positions as NMEA over TCP", *options_.nmea, options_.nmea->port);
  }
  std::fprintf(stderr, "serve: %zu field units know their tokens\n", units_->Count());
}

void Ingest_Service::Stop() {
  // Keeps a second call from stopping everything again and printing the summary twice.
  if (stopped_) return;
  stopped_ = true;
  // The listeners stop before the writer, because a request still in progress may be waiting for
  // its positions to be written.
  if (http_) http_->Stop();
  if (nmea_) nmea_->Stop();
  writer_->Stop();
  // Read after everything has stopped, so the totals are final. The writer's counts cover both
  // protocols, while tally_ covers HTTP alone, so the two position counts can differ.
  std::fprintf(stderr,
               "serve: %llu positions stored in %llu batches (%llu failed); over HTTP %llu "
               "acknowledged, refused %llu unauthorized, %llu malformed, %llu over a limit, "
               "%llu not stored\n",
               static_cast<unsigned long long>(writer_->Positions_Written()),
               static_cast<unsigned long long>(writer_->Batches_Written()),
               static_cast<unsigned long long>(writer_->Batches_Failed()),
               static_cast<unsigned long long>(tally_.positions.load()),
               static_cast<unsigned long long>(tally_.unauthorized.load()),
               static_cast<unsigned long long>(tally_.malformed.load()),
               static_cast<unsigned long long>(tally_.limited.load()),
               static_cast<unsigned long long>(tally_.unstored.load()));
}

}  // namespace morvek::tool
