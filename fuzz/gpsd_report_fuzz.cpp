// Any line through the reader of gpsd's JSON reports (GPS.Source "gpsd://..."): it returns
// a report or nothing, never throws, and every value it returns lies in its range.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_support.hpp"
#include "morvek/nmea.hpp"
#include "receiver/gpsd_report.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using morvek::fuzz::Check;
  std::string_view line(reinterpret_cast<const char*>(data), size);
  std::optional<morvek::detail::Gpsd_Report> report = morvek::detail::Parse_Gpsd_Report(line);
  if (!report) return 0;
  const morvek::Fix& fix = report->fix;
  Check(fix.latitude.has_value() == fix.longitude.has_value(), "half a position");
  if (fix.latitude)
    Check(std::fabs(*fix.latitude) <= 90 && std::fabs(*fix.longitude) <= 180, "off the globe");
  if (fix.speed) Check(*fix.speed >= 0 && std::isfinite(*fix.speed), "a speed out of range");
  if (fix.direction) Check(*fix.direction >= 0 && *fix.direction <= 360, "a track out of range");
  if (fix.extras.mode) Check(*fix.extras.mode >= 1 && *fix.extras.mode <= 3, "a mode out of range");
  Check(report->satellites.size() <= morvek::Nmea_Epochs::Satellite_Capacity,
        "too many satellites");
  for (const morvek::Nmea_Satellite& s : report->satellites) {
    if (s.elevation) Check(std::abs(*s.elevation) <= 90, "an elevation out of range");
    if (s.azimuth) Check(*s.azimuth >= 0 && *s.azimuth < 360, "an azimuth out of range");
  }
  return 0;
}
