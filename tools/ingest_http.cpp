/*
 * Turns a field unit's HTTP request into stored positions and a status. One handler, registered
 * for three methods, parses the request into a report, identifies the unit, checks the event
 * types, applies the unit's limits, and hands all positions to the writer in a single call whose
 * outcome decides the answer. The handler keeps references to the registry, writer and tally, so
 * these must outlive the server's use of it. Requests can run in parallel, which is why the tally
 * is made of atomics.
 */
#include "ingest_http.hpp"

#include <chrono>

#include "ascii_case.hpp"
#include "morvek/time.hpp"
#include "position_report.hpp"
#include "unit_token.hpp"
#include "value_text.hpp"

namespace morvek::tool {
namespace {

// Base64 (RFC 4648) of an HTTP Basic header; nullopt for anything else.
std::optional<std::string> Base64_Decoded(std::string_view text) {
  std::string bytes;
  // `count` is how many low bits of `bits` are not yet output; older bits may shift out of the top
  // unread. "TWE=" gives 19, 22, 4: after 22, count is 12, so 8 bits leave as 'M' and 4 remain;
  // after 4, count is 10, 'a' leaves, and the last 2 bits are dropped.
  unsigned bits = 0;
  int count = 0;
  std::size_t padding = 0;
  for (char c : text) {
    int value;
    if (c >= 'A' && c <= 'Z')
      value = c - 'A';
    else if (c >= 'a' && c <= 'z')
      value = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      value = c - '0' + 52;
    else if (c == '+')
      value = 62;
    else if (c == '/')
      value = 63;
    else if (c == '=') {
      ++padding;
      continue;
    } else
      return std::nullopt;
    // Once a '=' was seen, only more '=' may follow.
    if (padding > 0) return std::nullopt;
    bits = bits << 6 | static_cast<unsigned>(value);
    if ((count += 6) >= 8) {
      count -= 8;
      bytes += static_cast<char>((bits >> count) & 0xff);
    }
  }
  return bytes;
}

// The token a request carries: an "Authorization: Bearer" header, the token parameter,
// or the password of HTTP Basic (what OwnTracks sends). Empty when it carries none.
std::string Token_Of(const httplib::Request& request) {
  const std::string authorization = request.get_header_value("Authorization");
  if (Starts_Ignoring_Case(authorization, "bearer ")) return authorization.substr(7);
  // A token parameter that is present but empty still ends the search here, so Basic is not looked
  // at.
  if (request.has_param("token")) return request.get_param_value("token");
  if (Starts_Ignoring_Case(authorization, "basic ")) {
    std::optional<std::string> pair = Base64_Decoded(authorization.substr(6));
    // Splits at the first colon, so a password may hold colons itself: "phone:a:b" gives "a:b". A
    // pair that does not decode or has no colon counts as no token.
    if (pair && pair->find(':') != std::string::npos) return pair->substr(pair->find(':') + 1);
  }
  return {};
}

// A declared JSON or form type decides; with another type or none, the first non-blank byte of the
// body does. An empty body, as in a plain GET, is read as a form.
bool Is_Json(const httplib::Request& request) {
  const std::string type = request.get_header_value("Content-Type");
  if (Starts_Ignoring_Case(type, "application/json")) return true;
  if (Starts_Ignoring_Case(type, "application/x-www-form-urlencoded")) return false;
  const std::size_t first = request.body.find_first_not_of(" \t\r\n");
  return first != std::string::npos && (request.body[first] == '{' || request.body[first] == '[');
}

void Answer(httplib::Response& response, int status, const std::string& text) {
  response.status = status;
  response.set_header("Cache-Control", "no-store");
  response.set_content(text + "\n", "text/plain; charset=utf-8");
}

}  // namespace

double Now_Serial() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  // 86,400,000 is the milliseconds in a day, so 43,200,000 ms after the Unix epoch gives
  // Unix_Epoch_Serial + 0.5.
  return Unix_Epoch_Serial +
         static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count()) /
             86400000.0;
}

Pending_Position Pending_From_Report(const Reported_Position& p, Report_Protocol protocol,
                                     const std::string& observer, int event_type, double now) {
  Pending_Position pending;
  pending.observer = observer;
  // The narrowing relies on the caller: the handler looks each type up with Has_Event_Type first,
  // and the option for the default type stops at 32767.
  pending.event_type = static_cast<std::int16_t>(event_type);
  pending.notes = Report_Notes(protocol, p);
  Fix& fix = pending.fix;
  fix.gmt = p.gmt.value_or(now);
  fix.locked = p.valid;
  fix.latitude = p.latitude;
  fix.longitude = p.longitude;
  // A speed or direction that was not reported leaves the Fix's own initial value in place.
  if (p.speed) fix.speed = static_cast<float>(*p.speed);
  if (p.direction) fix.direction = static_cast<float>(*p.direction);
  fix.extras.altitude = p.altitude;
  fix.extras.hdop = p.hdop;
  // Needs fix.gmt, which was set above from the report or from `now` and so has a value here.
  pending.name = Iso_Time(*fix.gmt);
  return pending;
}

void Add_Ingest_Routes(httplib::Server& server, const Unit_Registry& units, Position_Writer& writer,
                       int default_type, Ingest_Tally& tally) {
  auto handle = [&units, &writer, default_type, &tally](const httplib::Request& request,
                                                        httplib::Response& response) {
    // The body is read first, but its faults are told only to a unit that proved who it is.
    Position_Report report;
    std::string fault;
    try {
      if (Is_Json(request)) {
        report = Report_From_Json(request.body);
      } else {
        Form_Fields fields;
        // The token is kept out of the fields, so the form parser does not see it.
        for (const auto& [name, value] : request.params)
          if (name != "token") fields.emplace_back(name, value);
        report = Report_From_Form(fields);
      }
    } catch (const Bad_Report& e) {
      // The assignment to `report` did not happen, so it is still default-made, without identifier
      // or positions. A valid token therefore passes the id check below and reaches the 400.
      fault = e.what();
    }

    const std::string token = Token_Of(request);
    std::shared_ptr<Unit_State> unit =
        token.empty() ? units.By_Identifier(report.identifier) : units.By_Token(token);
    if (!unit) {
      ++tally.unauthorized;
      response.set_header("WWW-Authenticate", "Bearer realm=\"morvek\"");
      Answer(response, 401,
             token.empty() ? "no token: send the unit's token as the token parameter or an "
                             "Authorization: Bearer header"
                           : "the token is not that of any unit");
      return;
    }
    // A token may write only for its own unit. A report without an id passes; otherwise the id
    // must equal the unit's name, ignoring case, or, where the token is the id, have the same
    // digest as the unit's.
    if (!report.identifier.empty() && !Same_Ignoring_Case(report.identifier, unit->Name()) &&
        !(unit->Token_Is_Id() && Same_Digest(Token_Digest(report.identifier), unit->Digest()))) {
      ++tally.unauthorized;
      response.set_header("WWW-Authenticate", "Bearer realm=\"morvek\"");
      Answer(response, 401, "the token is not that of the unit the request's id names");
      return;
    }
    if (!fault.empty()) {
      ++tally.malformed;
      Answer(response, 400, fault);
      return;
    }
    const bool owntracks = report.protocol == Report_Protocol::Owntracks;
    // All types are checked before anything is queued, so one unknown type refuses the whole
    // report instead of storing part of it.
    for (const Reported_Position& p : report.positions) {
      const int type = p.event_type.value_or(default_type);
      if (!units.Has_Event_Type(type)) {
        ++tally.malformed;
        Answer(response, 400, "event type " + std::to_string(type) + " is not in the database");
        return;
      }
    }
    // Answered ahead of the lease and the rate, so such a message uses up neither.
    if (report.positions.empty()) {  // an OwnTracks message that is not a location
      response.status = 200;
      response.set_content("[]", "application/json");
      return;
    }
    // The lease object lives until the handler returns, so it also spans the wait for the writer
    // below.
    Unit_Lease lease(unit);
    if (!lease.Held()) {
      ++tally.limited;
      response.set_header("Retry-After", "1");
      Answer(response, 429,
             "unit " + unit->Name() + " has " + std::to_string(units.Limits().most_open) +
                 " requests open already");
      return;
    }
    // The charge is per position, not per request: a report of 30 positions takes 30. Coming after
    // the lease, it is not spent by a request refused for too many open ones.
    if (!unit->Take(report.positions.size())) {
      ++tally.limited;
      response.set_header("Retry-After", "1");
      Answer(response, 429,
             "unit " + unit->Name() + " sends more positions than its rate (" +
                 std::to_string(units.Limits().rate) + " a second)");
      return;
    }
    std::vector<Pending_Position> pending;
    pending.reserve(report.positions.size());
    // Read once, so all positions of a report that carry no time get the same one.
    const double now = Now_Serial();
    for (const Reported_Position& p : report.positions)
      pending.push_back(Pending_From_Report(p, report.protocol, unit->Name(),
                                            p.event_type.value_or(default_type), now));
    Write_Outcome outcome = writer.Write(std::move(pending));
    if (!outcome.durable) {
      ++tally.unstored;
      response.set_header("Retry-After", "5");
      Answer(response, 503, "the positions were not stored (" + outcome.why + "): send them again");
      return;
    }
    // Counted only after the writer called them durable.
    tally.positions += report.positions.size();
    response.status = 200;
    response.set_header("Cache-Control", "no-store");
    if (owntracks) response.set_content("[]", "application/json");
  };
  // Each route gets its own copy of the handler, but the copies refer to the same registry, writer
  // and tally.
  server.Get(".*", handle);
  server.Post(".*", handle);
  server.Put(".*", handle);
}

}  // namespace morvek::tool
