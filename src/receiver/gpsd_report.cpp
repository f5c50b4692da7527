/*
 * Turns one line of gpsd's JSON into a Gpsd_Report without letting malformed input raise.
 * Parse_Gpsd_Report checks length and nesting before the JSON parser sees the text, then picks a
 * reader by the report's "class". The readers fetch fields through Number and Whole, which turn a
 * missing, mistyped or out-of-range value into nullopt, so one bad field never costs the rest of
 * the report. Nothing is kept between calls.
 */
#include "receiver/gpsd_report.hpp"

#include <cmath>
#include <nlohmann/json.hpp>

#include "morvek/time.hpp"

namespace morvek::detail {
namespace {

using Json = nlohmann::json;

// A knot is 1852 metres an hour, so the factor is about 1.944: 10 m/s becomes 19.44 knots.
constexpr double Knots_Per_Metre_Per_Second = 3600.0 / 1852.0;
// Reports are flat objects with one list of flat objects: deeper is no report.
constexpr int Most_Depth = 8;

// Scans the raw text once, counting open brackets without building anything, so deep nesting is
// refused before the parser runs. Eight levels pass, the ninth bracket returns true. Unbalanced
// brackets are left for the parser to refuse.
bool Too_Deep(std::string_view text) {
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      // The character after a backslash is skipped, so an escaped quote does not end the string
      // and brackets inside strings stay uncounted.
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '{' || c == '[') {
      if (++depth > Most_Depth) return true;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return false;
}

// A finite number within [low, high], else unknown.
std::optional<double> Number(const Json& object, const char* name, double low, double high) {
  auto found = object.find(name);
  // A quoted number such as "12" is a string here, and so unknown.
  if (found == object.end() || !found->is_number()) return std::nullopt;
  const double value = found->get<double>();
  if (!std::isfinite(value) || value < low || value > high) return std::nullopt;
  return value;
}

// Accepts 2 and 2.0 but not 2.5. The cast cannot overflow as long as callers pass bounds that fit
// 16 bits, as they all do here.
std::optional<std::int16_t> Whole(const Json& object, const char* name, int low, int high) {
  std::optional<double> value = Number(object, name, low, high);
  if (!value || *value != std::floor(*value)) return std::nullopt;
  return static_cast<std::int16_t>(*value);
}

// gpsd's TPV status as the fix quality of a GGA sentence.
std::optional<std::int16_t> Quality_Of_Status(int status) {
  switch (status) {
    case 1:
      return 1;  // a plain fix
    case 2:
      return 2;  // DGPS
    case 3:
      return 4;  // RTK fixed
    case 4:
      return 5;  // RTK float
    case 5:
    case 6:
      return 6;  // dead reckoning
    case 8:
      return 8;  // simulated
    default:
      return std::nullopt;
  }
}

// The report's "time" (ISO 8601, UTC), when it has one.
void Read_Time(const Json& report, Fix& fix) {
  if (auto time = report.find("time"); time != report.end() && time->is_string()) {
    if (std::optional<Iso_8601_Time> t = Parse_Iso_8601(time->get_ref<const std::string&>()))
      if (t->has_time) fix.gmt = t->serial;
  }
}

void Read_Tpv(const Json& tpv, Fix& fix) {
  std::optional<std::int16_t> mode = Whole(tpv, "mode", 0, 3);
  // Mode 1 sets locked to false, while mode 0 or a missing mode leaves both fields untouched.
  if (mode && *mode >= 1) {  // 0: gpsd does not know yet
    fix.locked = *mode >= 2;
    fix.extras.mode = *mode;
  }
  // Latitude and longitude are stored only as a pair, so a report with one bad half leaves no
  // mixed position.
  std::optional<double> lat = Number(tpv, "lat", -90, 90), lon = Number(tpv, "lon", -180, 180);
  if (lat && lon) {
    fix.latitude = lat;
    fix.longitude = lon;
  }
  if (std::optional<double> speed = Number(tpv, "speed", 0, 1e6))
    fix.speed = static_cast<float>(*speed * Knots_Per_Metre_Per_Second);
  if (std::optional<double> track = Number(tpv, "track", 0, 360))
    fix.direction = static_cast<float>(*track);
  fix.extras.altitude = Number(tpv, "altMSL", -1e5, 1e7);
  // The fallback also applies when altMSL is present but out of range.
  if (!fix.extras.altitude) fix.extras.altitude = Number(tpv, "alt", -1e5, 1e7);
  fix.extras.geoid_separation = Number(tpv, "geoidSep", -1e3, 1e3);
  fix.extras.magnetic_variation = Number(tpv, "magvar", -180, 180);
  if (std::optional<std::int16_t> status = Whole(tpv, "status", 0, 100))
    fix.extras.quality = Quality_Of_Status(*status);
}

// gpsd's PRN numbers where a satellite has no gnssid: 1-63 GPS, 64-96 GLONASS (slot =
// PRN - 64), 120-158 SBAS, 193-202 QZSS (PRN - 192), 201-263 and 401-437 BeiDou (PRN -
// 200, - 400), 301-336 Galileo (PRN - 300).
void System_Of_Prn(int prn, Nmea_Satellite& s) {
  struct Range {
    int first, last, offset;
    Gnss_System system;
  };
  static constexpr Range ranges[] = {
      {1, 63, 0, Gnss_System::GPS},         {64, 96, 64, Gnss_System::GLONASS},
      {120, 158, 0, Gnss_System::SBAS},     {193, 202, 192, Gnss_System::QZSS},
      {201, 263, 200, Gnss_System::BeiDou}, {301, 336, 300, Gnss_System::Galileo},
      {401, 463, 400, Gnss_System::BeiDou}};
  // The first matching range wins, which matters where QZSS and BeiDou overlap: 201 becomes QZSS
  // 9, not BeiDou 1. A number in no range keeps its value as the id and leaves the system as it
  // was.
  for (const Range& r : ranges)
    if (prn >= r.first && prn <= r.last) {
      s.system = r.system;
      s.id = static_cast<std::int16_t>(prn - r.offset);
      return;
    }
  s.id = static_cast<std::int16_t>(prn);
}

std::optional<Nmea_Satellite> Satellite_Of(const Json& item) {
  if (!item.is_object()) return std::nullopt;
  Nmea_Satellite s;
  std::optional<std::int16_t> gnss = Whole(item, "gnssid", 0, 7);
  std::optional<std::int16_t> svid = Whole(item, "svid", 0, 1000);
  if (gnss && svid) {
    // Indexed by gnssid, so the order is fixed. The 0 to 7 bound given to Whole keeps the index
    // inside these eight entries.
    static constexpr Gnss_System systems[] = {
        Gnss_System::GPS,     Gnss_System::SBAS, Gnss_System::Galileo, Gnss_System::BeiDou,
        Gnss_System::Unknown, Gnss_System::QZSS, Gnss_System::GLONASS, Gnss_System::NavIC};
    s.system = systems[*gnss];
    s.id = *svid;
  } else if (std::optional<std::int16_t> prn = Whole(item, "PRN", 1, 1000)) {
    System_Of_Prn(*prn, s);
  } else {
    // A satellite that cannot be identified is dropped, and so is missing from the fallback counts
    // too.
    return std::nullopt;
  }
  s.elevation = Whole(item, "el", -90, 90);
  s.azimuth = Whole(item, "az", 0, 359);
  if (std::optional<double> ss = Number(item, "ss", 0, 200))
    s.snr = static_cast<std::int16_t>(std::lround(*ss));
  if (auto used = item.find("used"); used != item.end() && used->is_boolean())
    s.used = used->get<bool>();
  return s;
}

void Read_Sky(const Json& sky, Gpsd_Report& report) {
  Fix_Extras& x = report.fix.extras;
  x.pdop = Number(sky, "pdop", 0, 1e4);
  x.hdop = Number(sky, "hdop", 0, 1e4);
  x.vdop = Number(sky, "vdop", 0, 1e4);
  x.satellites_in_view = Whole(sky, "nSat", 0, 1000);
  x.satellites_used = Whole(sky, "uSat", 0, 1000);
  auto list = sky.find("satellites");
  // Without a list the counts stay as nSat and uSat gave them, possibly unknown. An empty list
  // goes on and yields zeros.
  if (list == sky.end() || !list->is_array()) return;
  report.has_satellites = true;
  std::int16_t used = 0;
  for (const Json& item : *list) {
    // Caps the list, so satellites past the capacity are neither stored nor counted.
    if (report.satellites.size() >= Nmea_Epochs::Satellite_Capacity) break;
    if (std::optional<Nmea_Satellite> s = Satellite_Of(item)) {
      used = static_cast<std::int16_t>(used + (s->used ? 1 : 0));
      report.satellites.push_back(*s);
    }
  }
  if (!x.satellites_in_view)
    x.satellites_in_view = static_cast<std::int16_t>(report.satellites.size());
  if (!x.satellites_used) x.satellites_used = used;
}

void Read_Gst(const Json& gst, Fix& fix) {
  fix.extras.error_latitude = Number(gst, "lat", 0, 1e7);
  fix.extras.error_longitude = Number(gst, "lon", 0, 1e7);
  fix.extras.error_altitude = Number(gst, "alt", 0, 1e7);
}

}  // namespace

std::optional<Gpsd_Report> Parse_Gpsd_Report(std::string_view line) {
  if (line.size() > Gpsd_Line_Limit || Too_Deep(line)) return std::nullopt;
  Json parsed = Json::parse(line, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
  auto type = parsed.find("class");
  if (type == parsed.end() || !type->is_string()) return std::nullopt;
  Gpsd_Report report;
  // Refers into the parsed document, which must therefore outlive it.
  const std::string& name = type->get_ref<const std::string&>();
  Read_Time(parsed, report.fix);
  if (name == "TPV") {
    report.kind = Gpsd_Report::Kind::Tpv;
    Read_Tpv(parsed, report.fix);
  } else if (name == "SKY") {
    report.kind = Gpsd_Report::Kind::Sky;
    Read_Sky(parsed, report);
  } else if (name == "GST") {
    report.kind = Gpsd_Report::Kind::Gst;
    Read_Gst(parsed, report.fix);
  }
  // A class with no reader still returns a report, of kind Other and with its time if it had one,
  // so callers can tell it from a refused line.
  return report;
}

}  // namespace morvek::detail
