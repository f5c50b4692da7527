#pragma once
// Positions that field units send over HTTP, read from what the request carries:
//   - OsmAnd and Traccar Client, form style: the fields of the query string or of an
//     application/x-www-form-urlencoded body (id, lat, lon, timestamp, speed, bearing,
//     altitude, accuracy, hdop, batt, valid, location);
//   - Traccar Client's JSON body: {"location": {...}, "device_id": "..."} (or a list of
//     locations, each with its "coords");
//   - OwnTracks' JSON body: {"_type": "location", "lat": ..., "lon": ..., "tst": ...}.
// Everything here is outside text: each reader either returns whole, checked positions or
// throws Bad_Report with the reason for the client (nothing is half read).
//
// Units: latitude and longitude in degrees (WGS 84), speeds converted to knots (the
// form's speed is in knots unless speed_unit says mps, kmh or mph; Traccar's JSON gives
// metres per second, OwnTracks kilometres per hour), directions in degrees from true
// north, altitude and accuracy in metres, battery in percent, times as UTC date serials.

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace morvek::tool {

// A request that cannot be read: what() is the reason, sent back with status 400.
class Bad_Report : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

struct Reported_Position {
  std::optional<double> gmt;  // UTC date serial; none when the unit sent no time
  double latitude = 0, longitude = 0;
  std::optional<double> speed, direction;  // knots; degrees, 0 to 360
  std::optional<double> altitude, accuracy, hdop, battery;
  bool valid = true;              // false when the unit says the fix is not valid
  std::optional<int> event_type;  // event_type, 0 to 32767
};

enum class Report_Protocol { Osmand, Traccar_Json, Owntracks };
const char* Protocol_Name(Report_Protocol protocol);  // "osmand", "traccar", "owntracks"

struct Position_Report {
  Report_Protocol protocol = Report_Protocol::Osmand;
  std::vector<Reported_Position> positions;  // none for a message that carries no position
  std::string identifier;                    // the unit's identifier as the report gives it
};

// Decoded form fields, in their order (a query string, or a form body).
using Form_Fields = std::vector<std::pair<std::string, std::string>>;

// The most positions one request may carry (Traccar's list of locations).
inline constexpr std::size_t Most_Positions_Per_Report = 1000;

// A report of form fields. Fields it does not know are ignored (apps add their own); one
// given twice is refused.
Position_Report Report_From_Form(const Form_Fields& fields);

// A report of a JSON body: OwnTracks when it has "_type", Traccar's form otherwise. An
// OwnTracks message of another type than "location" (and an empty body, which OwnTracks
// sends when a friend is removed) is a report with no positions.
Position_Report Report_From_Json(std::string_view body);

// A time as units send it: whole or fractional seconds since 1970 (milliseconds from
// 10^11 on), or ISO 8601 text with a time ("2024-05-18T14:00:00Z", "2024-05-18 14:00:00").
// nullopt for anything else.
std::optional<double> Parse_Report_Time(std::string_view text);

// The notes of the event a position becomes: the protocol and the values a reading has
// no place for (its altitude and HDOP go into the reading), "osmand acc=4 batt=87".
std::string Report_Notes(Report_Protocol protocol, const Reported_Position& position);

}  // namespace morvek::tool
