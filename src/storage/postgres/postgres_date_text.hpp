#pragma once
// Day serials (days since 1899-12-30, the time of day as the fraction, counted forward
// from midnight also before day 0) and PostgreSQL's ISO date and time texts.

#include <optional>
#include <string>
#include <string_view>

namespace morvek::detail {

// A day serial as an ISO timestamp rounded to microseconds ("2001-01-01 12:34:56.000000"),
// " BC" after years before 1.
std::string Timestamp_Text_Of_Serial(double serial);
// An ISO date, time or timestamp text ("2001-01-01", "12:00:00.5", "2001-01-01
// 12:00:00+02", " BC" after the year) back to a day serial in UTC (an offset is applied);
// nullopt when the text is no date or time.
std::optional<double> Serial_Of_Timestamp_Text(std::string_view text);

}  // namespace morvek::detail
