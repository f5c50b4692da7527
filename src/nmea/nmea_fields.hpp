#pragma once
// Field conversions of the $GPRMC sentence, shared by the receiver's decoder and by
// GPS_Reading::Load_from_NMEA. Each returns nullopt for a field that does not convert;
// none throws.

#include <optional>
#include <string_view>
#include <vector>

namespace morvek::detail {

// Splits at every ",": empty fields count, nothing is trimmed, a checksum suffix stays
// attached to the last field. The views point into `sentence`.
std::vector<std::string_view> Split_Nmea_Fields(std::string_view sentence);

// NMEA number text to a 32-bit float: an optional sign, digits with an optional "."
// fraction (at least one digit), nothing else; "." is the decimal point whatever the
// regional settings. The text is read as a double and rounded once to 32 bits. Empty,
// non-numeric or too large for a 32-bit float: nullopt.
std::optional<float> Nmea_Number(std::string_view field);

// ddmm.mmmm / dddmm.mmmm to decimal degrees, in 32-bit steps: v = number / 100 (32-bit),
// d = v truncated toward zero (must fit 16 bits signed), m = (v - d) * 100 / 60 in double
// rounded to 32 bits, result d + m rounded to 32 bits. The hemisphere is not applied.
std::optional<float> Nmea_Coordinate(std::string_view field);

// The fix time as a date serial (UTC) from the date field (ddmmyy) and the time field
// (hhmmss, anything after the sixth character ignored). Years 00-29 are 2000-2029, 30-99
// are 1930-1999. Fields that are shorter, hold other than digits, or name no real date
// or time of day (month 13, hour 24, second 60) give nullopt.
std::optional<double> Nmea_Fix_Time(std::string_view date_field, std::string_view time_field);

}  // namespace morvek::detail
