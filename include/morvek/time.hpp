#pragma once
// Date serials, civil UTC time and ISO 8601 text.
//
// A date serial is the library's Date (a Variant of type Date, a reading's GMT): a 64-bit
// double counting days since 1899-12-30 00:00, the fraction being the time of day. Before
// that day the whole part is negative and the fraction still counts forward from that
// day's midnight, so -1.25 is 1899-12-29 06:00 (not 1899-12-28 18:00). A serial carries
// about a microsecond today and 40 microseconds in the year 9999; these functions work to
// the millisecond.
//
// The calendar is the proleptic Gregorian one, in UTC: no time zones, no leap seconds.
// Serials stand for the years 100 to 9999, as every date of the library does. Nothing here
// depends on the thread's regional settings: these forms are for files and programs (the
// locale's date text is Variant::To_String's). All functions may be called on any thread.
//
//   morvek::Civil_Time t = morvek::Civil_From_Serial(45430.75);   // 2024-05-18 18:00:00.000
//   double serial = morvek::Serial_From_Civil({2024, 5, 18, 14, 0, 0});  // 45430.583333...
//   std::string text = morvek::Iso_8601_Text(serial);   // "2024-05-18T14:00:00Z"
//   auto parsed = morvek::Parse_Iso_8601("2024-05-18 14:00");   // parsed->serial == serial

#include <optional>
#include <string>
#include <string_view>

#include "morvek/export.hpp"

namespace morvek {

// The years a date serial may stand for.
inline constexpr int First_Year = 100;
inline constexpr int Last_Year = 9999;
// 1970-01-01T00:00:00Z (the Unix epoch) as a date serial.
inline constexpr double Unix_Epoch_Serial = 25569.0;

// A moment in UTC by its calendar parts. The defaults are day zero, 1899-12-30 00:00.
struct Civil_Time {
  int year = 1899;      // 100 to 9999
  int month = 12;       // 1 to 12
  int day = 30;         // 1 to the length of the month
  int hour = 0;         // 0 to 23
  int minute = 0;       // 0 to 59
  int second = 0;       // 0 to 59
  int millisecond = 0;  // 0 to 999

  friend bool operator==(const Civil_Time&, const Civil_Time&) = default;
};

// The civil time of a date serial, rounded to the nearest millisecond (the last
// millisecond of 9999-12-31 stays on that day). Error 6 (Overflow) for a NaN, an infinity
// or a serial whose day lies outside the years 100 to 9999.
MORVEK_EXPORT Civil_Time Civil_From_Serial(double serial);

// The date serial of a civil time: the whole days, then the milliseconds of the day
// divided by 86,400,000 (whole seconds give exactly the serial the library's readings
// carry). Error 6 for a year outside 100 to 9999; error 5 (Invalid procedure call) for
// any other part outside its range, such as 31 April or hour 24.
MORVEK_EXPORT double Serial_From_Civil(const Civil_Time& time);

// How much of the second ISO 8601 text shows.
enum class Iso_Precision {
  Milliseconds_If_Any,  // "14:00:00Z", or "14:00:00.400Z" when the millisecond is not 0
  Milliseconds,         // always three decimals: "14:00:00.000Z"
  Seconds,              // rounded to the nearest second: "14:00:00Z"
};

// A date serial as ISO 8601 UTC text, "2024-05-18T14:00:00Z": four-digit year, "T",
// 24-hour time, "Z". Error 6 as for Civil_From_Serial.
MORVEK_EXPORT std::string Iso_8601_Text(
    double serial, Iso_Precision precision = Iso_Precision::Milliseconds_If_Any);
// The same text appended to `out` (nothing is appended when it raises).
MORVEK_EXPORT void Append_Iso_8601(std::string& out, double serial,
                                   Iso_Precision precision = Iso_Precision::Milliseconds_If_Any);

// A time read from ISO 8601 text.
struct Iso_8601_Time {
  double serial = 0;      // the date serial, in UTC
  bool has_time = false;  // false for a date alone (its midnight)
};

// ISO 8601 text as people type it: a date "2024-05-18" alone, or followed by "T", "t" or
// one blank and a time "14:00" or "14:00:05", the seconds optionally with a fraction of
// 1 to 9 digits after "." or "," (kept to the millisecond; further digits are dropped),
// then optionally "Z" (or "z") or an offset from UTC "+02:00", "-0500" or "+02" (the time
// is converted to UTC). Nothing else: no blanks around, no week or ordinal dates, no
// 24:00 or leap second. nullopt for other text, for a day that does not exist (2023-02-29)
// and for a time outside the years 100 to 9999 (after the offset).
MORVEK_EXPORT std::optional<Iso_8601_Time> Parse_Iso_8601(std::string_view text);

}  // namespace morvek
