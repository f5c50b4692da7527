#pragma once
// The HTTP side of `serve --ingest`: positions from phone apps (OsmAnd, Traccar Client,
// OwnTracks; position_report.hpp), each request checked in this order, so that a request
// that is refused writes nothing:
//   401  no token, or one of no unit (Authorization: Bearer TOKEN, the token parameter,
//        or HTTP Basic's password; a unit added with its identifier as its token may send
//        only its id), or an id that names another unit than the token;
//   400  a request that cannot be read (the reason in the body);
//   413  a body over Most_Request_Bytes (cpp-httplib refuses it before it is read);
//   429  a unit over its rate or with too many requests open at once (Retry-After);
//   503  the positions could not be stored (the database's reason; Retry-After);
//   200  every position of the request is durable in the database ("[]" for OwnTracks,
//        which reads the answer as a list of messages for the phone).

#include <httplib.h>

#include <atomic>
#include <cstdint>

#include "position_writer.hpp"
#include "unit_registry.hpp"

namespace morvek::tool {

inline constexpr std::size_t Most_Request_Bytes = 64 * 1024;

// What the routes did, for the server's summary.
struct Ingest_Tally {
  std::atomic<std::uint64_t> positions{0};     // acknowledged
  std::atomic<std::uint64_t> unauthorized{0};  // 401
  std::atomic<std::uint64_t> malformed{0};     // 400
  std::atomic<std::uint64_t> limited{0};       // 429
  std::atomic<std::uint64_t> unstored{0};      // 503
};

// Adds the routes (every path, GET and POST) to `server`. `default_type` is the event
// type of positions that name none.
void Add_Ingest_Routes(httplib::Server& server, const Unit_Registry& units, Position_Writer& writer,
                       int default_type, Ingest_Tally& tally);

// The event of a reported position for `unit`, as the writer writes it (the position's
// time, or `now` when it has none).
struct Reported_Position;
enum class Report_Protocol;
Pending_Position Pending_From_Report(const Reported_Position& position, Report_Protocol protocol,
                                     const std::string& observer, int event_type, double now);

// The current UTC time as a date serial, to the millisecond.
double Now_Serial();

}  // namespace morvek::tool
