// Any request body or set of form fields through the readers of `serve --ingest`
// (position_report.hpp): they return checked positions or refuse with Bad_Report, never
// anything else. The first byte picks the reader: even, the form fields of the rest
// ("name=value" pairs split at "&", as cpp-httplib hands them over); odd, a JSON body.
// Every position returned is on the globe, at a time of the library's years, with a
// speed, direction and battery level in their ranges.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_support.hpp"
#include "morvek/time.hpp"
#include "position_report.hpp"

namespace {

using morvek::fuzz::Check;
using namespace morvek::tool;

Form_Fields Fields_Of(std::string_view text) {
  Form_Fields fields;
  while (!text.empty()) {
    std::size_t end = text.find('&');
    std::string_view pair = text.substr(0, end);
    std::size_t equals = pair.find('=');
    fields.emplace_back(
        std::string(pair.substr(0, equals)),
        equals == std::string_view::npos ? "" : std::string(pair.substr(equals + 1)));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return fields;
}

void Check_Report(const Position_Report& report) {
  Check(report.positions.size() <= Most_Positions_Per_Report, "too many positions");
  for (const Reported_Position& p : report.positions) {
    Check(std::fabs(p.latitude) <= 90 && std::fabs(p.longitude) <= 180, "a position off the globe");
    if (p.gmt) Check(*p.gmt >= -657434 && *p.gmt < 2958466, "a time outside the years 100 to 9999");
    if (p.speed) Check(*p.speed >= 0 && std::isfinite(*p.speed), "a speed out of range");
    if (p.direction) Check(*p.direction >= 0 && *p.direction <= 360, "a direction out of range");
    if (p.battery) Check(*p.battery >= 0 && *p.battery <= 100, "a battery level out of range");
    if (p.event_type)
      Check(*p.event_type >= 0 && *p.event_type <= 32767, "an event type out of range");
    (void)Report_Notes(report.protocol, p);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    Check_Report(data[0] % 2 == 0 ? Report_From_Form(Fields_Of(text)) : Report_From_Json(text));
  } catch (const Bad_Report&) {
  }
  return 0;
}
