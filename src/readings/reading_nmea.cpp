// GPS_Reading::Load_from_NMEA: a reading from one $GPRMC-shaped sentence, with the
// receiver's own field conversions.

#include <optional>

#include "morvek/gps_reading.hpp"
#include "nmea/nmea_fields.hpp"

namespace morvek {

bool GPS_Reading::Load_from_NMEA(const std::string& sentence) {
  // Field 0 names the sentence and is not examined; the checksum rides on the last field.
  std::vector<std::string_view> fields = detail::Split_Nmea_Fields(sentence);
  if (fields.size() < 10) return false;
  // Everything converts first, so that a sentence that fails leaves the reading as it was.
  std::optional<double> gmt = detail::Nmea_Fix_Time(fields[9], fields[1]);
  std::optional<float> latitude = detail::Nmea_Coordinate(fields[3]);
  std::optional<float> longitude = detail::Nmea_Coordinate(fields[5]);
  std::optional<float> speed = detail::Nmea_Number(fields[7]);
  std::optional<float> direction = detail::Nmea_Number(fields[8]);
  if (!gmt || !latitude || !longitude || !speed || !direction) return false;
  Set_Locked(fields[2] == "A");
  Set_GMT(*gmt);
  Set_Latitude(fields[4] == "S" ? -*latitude : *latitude);
  Set_Longitude(fields[6] == "W" ? -*longitude : *longitude);
  Set_Speed(*speed);
  Set_Direction(*direction);
  return true;
}

}  // namespace morvek
