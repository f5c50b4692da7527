/*
 * Turns what phone tracking apps send, as form fields or a JSON body, into a Position_Report with
 * one set of units: knots, degrees, percent and date serials. Report_From_Form reads the fields
 * itself, while Report_From_Json chooses between two JSON layouts by the presence of "_type". The
 * paths share the same range checks, so a bad latitude is refused alike in each protocol. An
 * absent optional value stays empty; a value that fails its check throws Bad_Report, and then no
 * part of the report is returned.
 */
#include "position_report.hpp"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "ascii_case.hpp"
#include "morvek/time.hpp"

namespace morvek::tool {
namespace {

using Json = nlohmann::json;

constexpr double Knots_Per_Metre_Per_Second = 3600.0 / 1852.0;
constexpr double Knots_Per_Kilometre_Per_Hour = 1000.0 / 1852.0;
constexpr double Knots_Per_Mile_Per_Hour = 1609.344 / 1852.0;
// 9999-12-31T23:59:59Z, the last second a date serial of the library stands for.
constexpr double Last_Unix_Second = 253402300799.0;
// JSON nested deeper than this is no report of any app.
constexpr int Most_Json_Depth = 16;

// Outside text as a message may quote it: at most 40 characters, printable ASCII only.
std::string Quoted(std::string_view text) {
  // The limit counts bytes, so a character of several bytes in UTF-8 shows as several question
  // marks. A quote inside the text is replaced too, which keeps the end of the quotation clear.
  std::string quoted = "\"";
  for (std::size_t i = 0; i < text.size() && i < 40; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    quoted += c >= 0x20 && c < 0x7f && c != '"' ? static_cast<char>(c) : '?';
  }
  return quoted + (text.size() > 40 ? "...\"" : "\"");
}

std::string Number_Text(double value) {
  char text[32];
  auto [end, error] = std::to_chars(text, text + sizeof text, value);
  return error == std::errc() ? std::string(text, end) : std::string("?");
}

// Accepts only a whole plain decimal number. from_chars takes no leading plus, so one is removed
// first; the fixed format stops at the "e" of "1e5", and the comparison with `end` then refuses
// it, like trailing spaces or units. The finite test is needed because from_chars also reads "inf"
// and "nan".
std::optional<double> Parse_Number(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
  if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value))
    return std::nullopt;
  return value;
}

// Seconds since 1970 (milliseconds from 10^11 on, which as seconds would be past the year
// 5000) as a date serial; nullopt outside 1970 to 9999.
std::optional<double> Serial_From_Unix_Time(double number) {
  // 1700000000000 is taken as milliseconds and becomes 1700000000 seconds. A serial counts days,
  // so 43200 seconds add half a day to the epoch.
  const double seconds = number >= 1e11 ? number / 1000 : number;
  // Written as a negated range so that NaN, which fails both comparisons, is refused as well.
  if (!(seconds >= 0 && seconds <= Last_Unix_Second)) return std::nullopt;
  return Unix_Epoch_Serial + seconds / 86400.0;
}

// The checks every protocol's values go through, by the names the protocol uses.
void Check_Coordinates(const Reported_Position& p, const char* lat_name, const char* lon_name) {
  // NaN would pass these comparisons, so the values must be finite already; Parse_Number and
  // Json_Number see to that.
  if (p.latitude < -90 || p.latitude > 90)
    throw Bad_Report(std::string(lat_name) + " " + Number_Text(p.latitude) +
                     " is out of range (-90 to 90)");
  if (p.longitude < -180 || p.longitude > 180)
    throw Bad_Report(std::string(lon_name) + " " + Number_Text(p.longitude) +
                     " is out of range (-180 to 180)");
}

// A speed (knots) or direction the platforms give as negative when they do not know it.
std::optional<double> Unless_Negative(double value) {
  return value < 0 ? std::nullopt : std::optional<double>(value);
}

std::optional<double> Checked_Direction(double value, const std::string& name) {
  // 360 itself is accepted and kept as it is. A negative value is no error: it comes back as
  // unknown.
  if (value > 360) throw Bad_Report(name + " " + Number_Text(value) + " is over 360 degrees");
  return Unless_Negative(value);
}

std::optional<double> Checked_Battery(double percent, const std::string& name) {
  if (percent > 100)
    throw Bad_Report(name + " " + Number_Text(percent) + " is not a battery level");
  return Unless_Negative(percent);
}

int Checked_Event_Type(double value, const std::string& name) {
  // The range is tested before the cast, because converting a double that does not fit an int is
  // undefined. 2.5 is refused by the comparison with its floor.
  if (value != std::floor(value) || value < 0 || value > 32767)
    throw Bad_Report(name + " " + Number_Text(value) + " is not an event type (0 to 32767)");
  return static_cast<int>(value);
}

// --- form fields ---

struct Form_Reader {
  // A reference, so the fields must outlive the reader and the pointers Find returns.
  const Form_Fields& fields;

  const std::string* Find(std::string_view name) const {
    const std::string* found = nullptr;
    // Goes on to the end after a match, as a second field of the same name is refused rather than
    // one of the two being chosen silently.
    for (const auto& [key, value] : fields) {
      if (key != name) continue;
      if (found != nullptr) throw Bad_Report(std::string(name) + " is given twice");
      found = &value;
    }
    return found;
  }
  std::optional<double> Number(std::string_view name) const {
    // A missing field gives nullopt, but a field that is there and does not parse is an error, so
    // a typing mistake is not taken for a missing value.
    const std::string* text = Find(name);
    if (text == nullptr) return std::nullopt;
    std::optional<double> value = Parse_Number(*text);
    if (!value) throw Bad_Report(std::string(name) + " " + Quoted(*text) + " is not a number");
    return value;
  }
};

bool Parse_Valid(const std::string& text) {
  const std::string lower = Ascii_Lower(text);
  if (lower == "true" || lower == "1") return true;
  if (lower == "false" || lower == "0") return false;
  throw Bad_Report("valid " + Quoted(text) + " is not true, false, 1 or 0");
}

// Without a unit the speed is taken as knots. Units are compared exactly, so "KMH" is refused.
double Speed_Factor(const std::string* unit) {
  if (unit == nullptr || *unit == "kn") return 1;
  if (*unit == "mps") return Knots_Per_Metre_Per_Second;
  if (*unit == "kmh") return Knots_Per_Kilometre_Per_Hour;
  if (*unit == "mph") return Knots_Per_Mile_Per_Hour;
  throw Bad_Report("speed_unit " + Quoted(*unit) + " is not kn, mps, kmh or mph");
}

// --- JSON ---

// The deepest nesting of arrays and objects in `text` (strings skipped).
int Json_Depth(std::string_view text) {
  // {"a":[1]} has depth 2. Brackets inside strings do not count, and the character after a
  // backslash is skipped so that an escaped quote does not end the string early.
  int depth = 0, deepest = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '{' || c == '[') {
      deepest = std::max(deepest, ++depth);
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return deepest;
}

std::optional<double> Json_Number(const Json& object, const char* name, const std::string& path) {
  // A null counts as absent, like a missing key. `path` only serves the messages, which then read
  // like "location.coords.speed is not a number".
  auto found = object.find(name);
  if (found == object.end() || found->is_null()) return std::nullopt;
  if (!found->is_number()) throw Bad_Report(path + name + " is not a number");
  const double value = found->get<double>();
  if (!std::isfinite(value)) throw Bad_Report(path + name + " is not a finite number");
  return value;
}

double Required_Json_Number(const Json& object, const char* name, const std::string& path) {
  std::optional<double> value = Json_Number(object, name, path);
  if (!value) throw Bad_Report(path + name + " is missing");
  return *value;
}

std::optional<int> Json_Event_Type(const Json& object) {
  std::optional<double> type = Json_Number(object, "event_type", "");
  if (!type) return std::nullopt;
  return Checked_Event_Type(*type, "event_type");
}

Position_Report Owntracks_Report(const Json& message) {
  Position_Report report;
  report.protocol = Report_Protocol::Owntracks;
  // operator[] on a const object needs the key to exist; Report_From_Json calls this function only
  // after finding "_type".
  const Json& type = message["_type"];
  if (!type.is_string()) throw Bad_Report("_type is not a text");
  if (type == "encrypted")
    throw Bad_Report("encrypted OwnTracks messages are not read: turn encryption off in the app");
  // Leaves before lat and lon are asked for, so a message of another kind is not refused for
  // lacking them. The caller sees a report with no positions.
  if (type != "location") return report;  // transitions, waypoints, cards: nothing to write
  Reported_Position p;
  p.latitude = Required_Json_Number(message, "lat", "");
  p.longitude = Required_Json_Number(message, "lon", "");
  Check_Coordinates(p, "lat", "lon");
  // Without tst the time stays empty, whereas a tst outside 1970 to 9999 refuses the message.
  if (std::optional<double> tst = Json_Number(message, "tst", "")) {
    p.gmt = Serial_From_Unix_Time(*tst);
    if (!p.gmt) throw Bad_Report("tst " + Number_Text(*tst) + " is not a time");
  }
  // vel is in km/h here, unlike the metres per second of Traccar_Position: 36 becomes 19.44 knots.
  // The factor is positive, so a negative "unknown" stays negative and is still recognised after
  // the conversion.
  if (std::optional<double> vel = Json_Number(message, "vel", ""))
    p.speed = Unless_Negative(*vel * Knots_Per_Kilometre_Per_Hour);
  if (std::optional<double> cog = Json_Number(message, "cog", ""))
    p.direction = Checked_Direction(*cog, "cog");
  p.altitude = Json_Number(message, "alt", "");
  if (std::optional<double> acc = Json_Number(message, "acc", ""))
    p.accuracy = Unless_Negative(*acc);
  if (std::optional<double> batt = Json_Number(message, "batt", ""))
    p.battery = Checked_Battery(*batt, "batt");
  p.event_type = Json_Event_Type(message);
  report.positions.push_back(p);
  return report;
}

Reported_Position Traccar_Position(const Json& location, const std::string& path) {
  if (!location.is_object()) throw Bad_Report(path + " is not an object");
  // Built up as a prefix so that a message names the exact place, such as
  // location[3].coords.latitude.
  const std::string at = path + ".";
  Reported_Position p;
  auto coords = location.find("coords");
  if (coords == location.end() || !coords->is_object()) throw Bad_Report(at + "coords is missing");
  const std::string in_coords = at + "coords.";
  p.latitude = Required_Json_Number(*coords, "latitude", in_coords);
  p.longitude = Required_Json_Number(*coords, "longitude", in_coords);
  Check_Coordinates(p, (in_coords + "latitude").c_str(), (in_coords + "longitude").c_str());
  if (std::optional<double> speed = Json_Number(*coords, "speed", in_coords))
    p.speed = Unless_Negative(*speed * Knots_Per_Metre_Per_Second);
  if (std::optional<double> heading = Json_Number(*coords, "heading", in_coords))
    p.direction = Checked_Direction(*heading, in_coords + "heading");
  p.altitude = Json_Number(*coords, "altitude", in_coords);
  if (std::optional<double> accuracy = Json_Number(*coords, "accuracy", in_coords))
    p.accuracy = Unless_Negative(*accuracy);
  // A number is Unix time, while a string may be Unix time or ISO 8601. A value of another kind is
  // dumped as JSON text, which gives the refusal something to quote.
  if (auto time = location.find("timestamp"); time != location.end() && !time->is_null()) {
    if (time->is_number()) {
      p.gmt = Serial_From_Unix_Time(time->get<double>());
      if (!p.gmt) throw Bad_Report(at + "timestamp " + time->dump() + " is not a time");
    } else {
      const std::string text = time->is_string() ? time->get<std::string>() : time->dump();
      p.gmt = Parse_Report_Time(text);
      if (!p.gmt) throw Bad_Report(at + "timestamp " + Quoted(text) + " is not a time");
    }
  }
  // The level is a fraction here: 0.75 becomes 75 percent, and -1 becomes -100, which
  // Checked_Battery turns into unknown. A battery that is not an object is ignored.
  if (auto battery = location.find("battery"); battery != location.end() && battery->is_object())
    if (std::optional<double> level = Json_Number(*battery, "level", at + "battery."))
      p.battery = Checked_Battery(*level * 100, at + "battery.level");
  return p;
}

Position_Report Traccar_Report(const Json& body) {
  Position_Report report;
  report.protocol = Report_Protocol::Traccar_Json;
  // A whole number is accepted as an identifier and kept as its digits, so 1234 and "1234" name
  // the same unit.
  if (auto id = body.find("device_id"); id != body.end()) {
    if (id->is_string())
      report.identifier = id->get<std::string>();
    else if (id->is_number_integer())
      report.identifier = id->dump();
    else
      throw Bad_Report("device_id is not a text");
  }
  auto location = body.find("location");
  if (location == body.end()) throw Bad_Report("the body has no location");
  std::optional<int> type = Json_Event_Type(body);
  // One location or a list of them, with the size checked before any is read. A single bad
  // location throws, so the whole list is refused with it.
  if (location->is_array()) {
    if (location->empty()) throw Bad_Report("the list of locations is empty");
    if (location->size() > Most_Positions_Per_Report)
      throw Bad_Report("more than " + std::to_string(Most_Positions_Per_Report) +
                       " locations in one request");
    for (std::size_t i = 0; i < location->size(); ++i)
      report.positions.push_back(
          Traccar_Position((*location)[i], "location[" + std::to_string(i) + "]"));
  } else {
    report.positions.push_back(Traccar_Position(*location, "location"));
  }
  // The event type stands beside the location in the body, not inside it, so one value applies to
  // the whole list.
  for (Reported_Position& p : report.positions) p.event_type = type;
  return report;
}

}  // namespace

// Report_Notes starts its text with these names, so changing one changes the notes produced from
// then on.
const char* Protocol_Name(Report_Protocol protocol) {
  switch (protocol) {
    case Report_Protocol::Osmand:
      return "osmand";
    case Report_Protocol::Traccar_Json:
      return "traccar";
    case Report_Protocol::Owntracks:
      return "owntracks";
  }
  return "?";
}

std::optional<double> Parse_Report_Time(std::string_view text) {
  // Text of digits and dots alone is Unix time, so "1700000000" never reaches the ISO parser.
  // "1.2.3" gets in here too, but Parse_Number stops at the second dot and refuses it.
  if (!text.empty() && text.find_first_not_of("0123456789.") == std::string_view::npos) {
    std::optional<double> number = Parse_Number(text);
    if (!number) return std::nullopt;
    return Serial_From_Unix_Time(*number);
  }
  std::optional<Iso_8601_Time> time = Parse_Iso_8601(text);
  // A date without a time of day is refused, as it does not say when the position was taken.
  if (!time || !time->has_time) return std::nullopt;
  return time->serial;
}

Position_Report Report_From_Form(const Form_Fields& fields) {
  Form_Reader form{fields};
  Position_Report report;
  const std::string* id = form.Find("id");
  const std::string* device = form.Find("deviceid");
  // Either name may carry the identifier, and both may when they agree. With neither, the
  // identifier is left unset.
  if (id != nullptr && device != nullptr && *id != *device)
    throw Bad_Report("id and deviceid name different units");
  if (id == nullptr) id = device;
  if (id != nullptr) report.identifier = *id;

  Reported_Position p;
  std::optional<double> lat = form.Number("lat"), lon = form.Number("lon");
  // Used only when both lat and lon are absent; with just one of them, `location` is ignored and
  // the other is reported missing. "48.5,11.25" gives latitude 48.5 and longitude 11.25, while a
  // space after the comma makes the second number fail.
  if (const std::string* location = form.Find("location"); location != nullptr && !lat && !lon) {
    const std::size_t comma = location->find(',');
    if (comma != std::string::npos) {
      lat = Parse_Number(std::string_view(*location).substr(0, comma));
      lon = Parse_Number(std::string_view(*location).substr(comma + 1));
    }
    if (!lat || !lon)
      throw Bad_Report("location " + Quoted(*location) + " is not LATITUDE,LONGITUDE");
  }
  if (!lat) throw Bad_Report("lat is missing");
  if (!lon) throw Bad_Report("lon is missing");
  p.latitude = *lat;
  p.longitude = *lon;
  Check_Coordinates(p, "lat", "lon");
  if (const std::string* time = form.Find("timestamp")) {
    p.gmt = Parse_Report_Time(*time);
    if (!p.gmt) throw Bad_Report("timestamp " + Quoted(*time) + " is not a time");
  }
  // Worked out even when no speed is given, so an unknown unit refuses the report in any case.
  const double factor = Speed_Factor(form.Find("speed_unit"));
  if (std::optional<double> speed = form.Number("speed"))
    p.speed = Unless_Negative(*speed * factor);
  if (std::optional<double> bearing = form.Number("bearing"))
    p.direction = Checked_Direction(*bearing, "bearing");
  p.altitude = form.Number("altitude");
  if (std::optional<double> accuracy = form.Number("accuracy"))
    p.accuracy = Unless_Negative(*accuracy);
  if (std::optional<double> hdop = form.Number("hdop")) p.hdop = Unless_Negative(*hdop);
  if (std::optional<double> batt = form.Number("batt")) p.battery = Checked_Battery(*batt, "batt");
  // A position marked as not valid is still returned; the mark is passed on for the caller to act
  // on.
  if (const std::string* valid = form.Find("valid")) p.valid = Parse_Valid(*valid);
  if (std::optional<double> type = form.Number("event_type"))
    p.event_type = Checked_Event_Type(*type, "event_type");
  report.positions.push_back(p);
  return report;
}

Position_Report Report_From_Json(std::string_view body) {
  // A blank body is answered with a report that has no positions, not with an error.
  if (body.find_first_not_of(" \t\r\n") == std::string_view::npos) {
    Position_Report empty;
    empty.protocol = Report_Protocol::Owntracks;
    return empty;
  }
  // Checked on the raw text before parsing, so a body nested too deeply is refused before any tree
  // is built from it.
  if (Json_Depth(body) > Most_Json_Depth) throw Bad_Report("the JSON body is nested too deeply");
  // With false as the third argument the parser throws nothing and returns a discarded value,
  // which the next line turns into a Bad_Report.
  Json parsed = Json::parse(body, nullptr, false);
  if (parsed.is_discarded()) throw Bad_Report("the body is not JSON");
  if (!parsed.is_object()) throw Bad_Report("the body is not a JSON object");
  // "_type" decides alone: a body that also has a "location" is still read as OwnTracks.
  return parsed.contains("_type") ? Owntracks_Report(parsed) : Traccar_Report(parsed);
}

// An accuracy of 12 and a battery of 80 give "owntracks acc=12 batt=80". Unknown values are left
// out, so the text may be the protocol name alone.
std::string Report_Notes(Report_Protocol protocol, const Reported_Position& p) {
  std::string notes = Protocol_Name(protocol);
  auto add = [&notes](const char* name, const std::optional<double>& value) {
    if (value) notes += std::string(" ") + name + "=" + Number_Text(*value);
  };
  add("acc", p.accuracy);
  add("batt", p.battery);
  return notes;
}

}  // namespace morvek::tool
