/*
 * Turns a distance in statute miles into text, going by way of metres for the metric and nautical
 * systems; the value before formatting decides between the small unit and the large one.
 */
#include "distance_units.hpp"

#include <cmath>

#include "value_text.hpp"

namespace morvek::tool {
namespace {

// Exact by definition: the statute mile is 1609.344 m and 5280 ft, the nautical mile 1852 m.
constexpr double Metres_Per_Mile = 1609.344, Feet_Per_Mile = 5280, Metres_Per_Nautical_Mile = 1852;

}  // namespace

Distance_Units Parse_Distance_Units(const Command_Line& line) {
  const std::string units = line.Choice("--units", "imperial", {"imperial", "metric", "nautical"});
  if (units == "metric") return Distance_Units::Metric;
  if (units == "nautical") return Distance_Units::Nautical;
  return Distance_Units::Imperial;
}

std::string Distance_Text(double miles, Distance_Units units) {
  const double metres = miles * Metres_Per_Mile;
  switch (units) {
    case Distance_Units::Metric:
      return metres < 1000 ? Fixed_Text(metres, 0) + " m" : Fixed_Text(metres / 1000, 2) + " km";
    case Distance_Units::Nautical: {
      const double nautical = metres / Metres_Per_Nautical_Mile;
      // 0.05 miles is 80.47 m or 0.043 nautical miles, under the 0.1 limit, so it is given in
      // metres.
      return nautical < 0.1 ? Fixed_Text(metres, 0) + " m" : Fixed_Text(nautical, 2) + " NM";
    }
    case Distance_Units::Imperial:
      break;
  }
  // Imperial needs no metres: 0.05 miles is 264 ft.
  return miles < 0.1 ? Fixed_Text(miles * Feet_Per_Mile, 0) + " ft" : Fixed_Text(miles, 2) + " mi";
}

}  // namespace morvek::tool
