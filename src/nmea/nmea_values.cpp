/*
 * Cuts a sentence body at its commas and turns single fields into numbers. The readers work in
 * locals and write `out` only once the whole field has passed, so a refused field leaves the
 * caller's earlier value standing. They share no state; Signed_Whole hands its digits on to Whole.
 */
#include "nmea/nmea_values.hpp"

namespace morvek::detail::nmea_values {
namespace {

bool Is_Digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void Split(std::string_view body, Split_Sentence& out) noexcept {
  // A plain loop: fields are a few characters long, shorter than a library search pays
  // for.
  const char* const begin = body.data();
  const std::size_t n = body.size();
  std::size_t count = 0, start = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (begin[i] != ',') continue;
    if (count < Split_Sentence::Capacity)
      out.field[count] = std::string_view(begin + start, i - start);
    ++count;
    start = i + 1;
  }
  // The last field has no comma after it. An empty body therefore gives one empty field and a
  // count of 1.
  if (count < Split_Sentence::Capacity)
    out.field[count] = std::string_view(begin + start, n - start);
  out.count = count + 1;
}

bool Whole(std::string_view field, std::int32_t& out) noexcept {
  // Nine digits reach 999999999 at most, which fits 32 bits; ten could overflow.
  if (field.empty() || field.size() > 9) return false;
  std::int32_t value = 0;
  for (char c : field) {
    if (!Is_Digit(c)) return false;
    value = value * 10 + (c - '0');
  }
  out = value;
  return true;
}

bool Signed_Whole(std::string_view field, std::int32_t& out) noexcept {
  bool negative = !field.empty() && field[0] == '-';
  if (negative) field.remove_prefix(1);
  // "-12.0" reads as -12 and "12." as 12; "12.5" is refused, and so is ".0", whose empty whole
  // part fails in Whole.
  std::size_t point = field.find('.');
  if (point != std::string_view::npos) {
    for (char c : field.substr(point + 1))
      if (c != '0') return false;
    field = field.substr(0, point);
  }
  std::int32_t value;
  if (!Whole(field, value)) return false;
  out = negative ? -value : value;
  return true;
}

bool Time_Of_Day(std::string_view field, std::int32_t& out) noexcept {
  if (field.size() < 6) return false;
  int hour = nmea_readers::Two_Digits(field, 0);
  int minute = nmea_readers::Two_Digits(field, 2);
  int second = nmea_readers::Two_Digits(field, 4);
  if (hour < 0 || minute < 0 || second < 0 || hour > 23 || minute > 59 || second > 60) return false;
  std::int32_t ms = 0;
  if (field.size() > 6) {
    if (field[6] != '.') return false;
    // ".25" gives 2 * 100 + 5 * 10 = 250 ms. From the fourth decimal on the scale is 0: such
    // digits add nothing but must still be digits.
    std::int32_t scale = 100;
    for (char c : field.substr(7)) {
      if (!Is_Digit(c)) return false;
      ms += (c - '0') * scale;
      scale /= 10;
    }
  }
  // "235960" thus gives 86399999, still below the 86400000 ms of a day.
  if (second == 60) {  // a leap second stays inside its minute
    second = 59;
    ms = 999;
  }
  out = ((hour * 60 + minute) * 60 + second) * 1000 + ms;
  return true;
}

bool Coordinate(std::string_view field, double limit, double& out) noexcept {
  // The digits as one integer and the number of decimals: minutes * 10^k exactly.
  std::uint64_t digits = 0;
  int decimals = -1, count = 0;
  for (char c : field) {
    if (c == '.' && decimals < 0) {
      decimals = 0;
      continue;
    }
    // A second point also ends here, as a non-digit. Eighteen digits fit 64 bits.
    if (!Is_Digit(c) || ++count > 18) return false;
    digits = digits * 10 + static_cast<unsigned>(c - '0');
    if (decimals >= 0) ++decimals;
  }
  if (count == 0) return false;
  if (decimals < 0) decimals = 0;
  if (decimals > 12) return false;  // no receiver writes that many; keeps the sums in range
  std::uint64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  // "4807.038" has digits 4807038 and scale 1000: 48 degrees, 7038 thousandths of a minute, then
  // 2887038 / 60000 = 48.1173.
  const std::uint64_t degrees = digits / (100 * scale);
  const std::uint64_t minutes = digits - degrees * 100 * scale;  // in 10^-k minutes
  if (minutes >= 60 * scale) return false;
  double value;
  const std::uint64_t numerator = degrees * 60 * scale + minutes;
  if (numerator <= (std::uint64_t{1} << 53)) {
    // Both exact as doubles: one correctly rounded division.
    value = static_cast<double>(numerator) / static_cast<double>(60 * scale);
  } else {
    value = static_cast<double>(degrees) +
            static_cast<double>(minutes) / static_cast<double>(scale) / 60.0;
  }
  // The limit itself is allowed: 90 or 180 degrees exactly still reads.
  if (value > limit) return false;
  out = value;
  return true;
}

}  // namespace morvek::detail::nmea_values
