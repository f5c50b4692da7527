/*
 * Splits a sentence at its commas and converts single fields to numbers, coordinates, dates and
 * times. The conversions wrap the readers of nmea_field_readers.hpp, turning a failed read into an
 * empty optional. A date and a time field together become one serial number of days.
 */
#include "nmea/nmea_fields.hpp"

#include "nmea/nmea_field_readers.hpp"

namespace morvek::detail {

// The fields are views into the sentence, so its characters must outlive them.
std::vector<std::string_view> Split_Nmea_Fields(std::string_view sentence) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (true) {
    std::size_t comma = sentence.find(',', start);
    if (comma == std::string_view::npos) {
      // The rest after the last comma is a field even when empty: "A,,B" gives three fields, an
      // empty sentence one.
      fields.push_back(sentence.substr(start));
      return fields;
    }
    fields.push_back(sentence.substr(start, comma - start));
    start = comma + 1;
  }
}

std::optional<float> Nmea_Number(std::string_view field) {
  float value;
  if (!Read_Nmea_Number(field, value)) return std::nullopt;
  return value;
}

// For example, 4530 becomes 45.3, then 45 + 0.3 * 100 / 60 = 45.5.
std::optional<float> Nmea_Coordinate(std::string_view field) {
  float value;
  if (!Read_Nmea_Coordinate(field, value)) return std::nullopt;
  return value;
}

std::optional<Nmea_Date> Nmea_Date_Of(std::string_view field) {
  Nmea_Date date;
  if (!Read_Nmea_Date(field, date)) return std::nullopt;
  return date;
}

std::optional<Nmea_Time> Nmea_Time_Of(std::string_view field) {
  Nmea_Time time;
  if (!Read_Nmea_Time(field, time)) return std::nullopt;
  return time;
}

double Nmea_Serial(const Nmea_Date& date, const Nmea_Time& time) {
  // The serial as Serial_From_Parts computes it (whole days, then the seconds of the day
  // as a fraction); both parts were checked, and 1930-2029 lies inside the date range.
  const double whole = static_cast<double>(Day_Number(date.year, date.month, date.day));
  return whole + (time.hour * 3600.0 + time.minute * 60.0 + time.second) / kSeconds_Per_Day;
}

std::optional<double> Nmea_Fix_Time(std::string_view date_field, std::string_view time_field) {
  std::optional<Nmea_Date> date = Nmea_Date_Of(date_field);
  std::optional<Nmea_Time> time = Nmea_Time_Of(time_field);
  // One unreadable part voids the whole result.
  if (!date || !time) return std::nullopt;
  return Nmea_Serial(*date, *time);
}

}  // namespace morvek::detail
