#pragma once
// Field conversions of the RMC sentence, shared by the receiver's decoder and by
// GPS_Reading::Load_from_NMEA. Each returns nullopt for a field that does not convert;
// none throws, none allocates.

#include <optional>
#include <string_view>
#include <vector>

namespace morvek::detail {

// Splits at every ",": empty fields count, nothing is trimmed, a checksum suffix stays
// attached to the last field. The views point into `sentence`. One view per field, so
// for text from outside prefer Split_First_Fields (nmea_sentence.hpp), which is bounded.
std::vector<std::string_view> Split_Nmea_Fields(std::string_view sentence);

// NMEA number text to a 32-bit float: an optional sign, digits with an optional "."
// fraction (at least one digit), nothing else; "." is the decimal point whatever the
// regional settings. The text is read as a double (correctly rounded) and rounded once
// to 32 bits. Empty, non-numeric or too large for a 32-bit float: nullopt.
std::optional<float> Nmea_Number(std::string_view field);

// ddmm.mmmm / dddmm.mmmm to decimal degrees, in 32-bit steps: v = number / 100 (32-bit),
// d = v truncated toward zero (must fit 16 bits signed), m = (v - d) * 100 / 60 in double
// rounded to 32 bits, result d + m rounded to 32 bits. The hemisphere is not applied.
std::optional<float> Nmea_Coordinate(std::string_view field);

// A calendar date of a fix (the year in four digits) and a UTC time of day.
struct Nmea_Date {
  int year, month, day;
};
struct Nmea_Time {
  int hour, minute, second;
};

// ddmmyy: day from the first two characters, month from the next two, the year from the
// last two (00-29 are 2000-2029, 30-99 are 1930-1999). Shorter than six characters, other
// than digits there, or no real date (month 13, 30 February): nullopt.
std::optional<Nmea_Date> Nmea_Date_Of(std::string_view field);
// hhmmss, anything after the sixth character ignored (a fraction of a second). Shorter,
// other than digits, or no time of day (hour 24, second 60): nullopt.
std::optional<Nmea_Time> Nmea_Time_Of(std::string_view field);
// The date serial (UTC, days since 1899-12-30) of a date and a time.
double Nmea_Serial(const Nmea_Date& date, const Nmea_Time& time);

// The fix time as a date serial from the date field and the time field, as the two
// functions above read them.
std::optional<double> Nmea_Fix_Time(std::string_view date_field, std::string_view time_field);

}  // namespace morvek::detail
