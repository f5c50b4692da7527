#include "nmea/nmea_values.hpp"

#include <bit>
#include <cstring>

namespace morvek::detail::nmea_values {
namespace {

bool Is_Digit(char c) { return c >= '0' && c <= '9'; }

constexpr std::uint64_t Powers_Of_Ten[] = {
    1,        10,        100,        1000,        10000,        100000,       1000000,
    10000000, 100000000, 1000000000, 10000000000, 100000000000, 1000000000000};

}  // namespace

std::uint8_t Split_And_Xor(std::string_view body, Split_Sentence& out) noexcept {
  constexpr std::size_t Last = Split_Sentence::Capacity + 1;
  const char* const p = body.data();
  const std::size_t n = body.size();
  out.text = p;
  out.start[0] = 0;
  std::size_t commas = 0;
  std::uint64_t lanes = 0;
  // A field's start after the comma at `at`; those past Capacity all land in the last slot.
  auto comma_at = [&](std::size_t at) noexcept {
    out.start[commas < Last - 1 ? commas + 1 : Last] = at + 1;
    ++commas;
  };
  std::size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // Eight characters a word: the exclusive-or folds lane by lane; a byte of `found`
    // has its high bit set exactly where the word holds ",".
    constexpr std::uint64_t low7 = 0x7f7f7f7f7f7f7f7fULL, comma = 0x2c2c2c2c2c2c2c2cULL;
    auto each_comma = [&](std::uint64_t word, std::size_t base) noexcept {
      const std::uint64_t x = word ^ comma;
      std::uint64_t found = ~(((x & low7) + low7) | x | low7);
      while (found != 0) {
        comma_at(base + static_cast<std::size_t>(std::countr_zero(found) >> 3));
        found &= found - 1;
      }
    };
    for (; i + 8 <= n; i += 8) {
      std::uint64_t word;
      std::memcpy(&word, p + i, 8);
      lanes ^= word;
      each_comma(word, i);
    }
    if (i < n) {
      // The last characters as the low bytes of a word, zeros above them (no ",").
      const std::size_t rest = n - i;
      std::uint64_t word = 0;
      if (n >= 8) {
        std::memcpy(&word, p + n - 8, 8);
        word >>= 8 * (8 - rest);
      } else {
        std::memcpy(&word, p + i, rest);
      }
      lanes ^= word;
      each_comma(word, i);
    }
    lanes ^= lanes >> 32;
    lanes ^= lanes >> 16;
    lanes ^= lanes >> 8;
  } else {
    for (; i < n; ++i) {
      lanes ^= static_cast<unsigned char>(p[i]);
      if (p[i] == ',') comma_at(i);
    }
  }
  if (commas < Split_Sentence::Capacity) out.start[commas + 1] = n + 1;
  out.count = commas + 1;
  return static_cast<std::uint8_t>(lanes);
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
    std::int32_t scale = 100;
    for (char c : field.substr(7)) {
      if (!Is_Digit(c)) return false;
      ms += (c - '0') * scale;
      scale /= 10;
    }
  }
  if (second == 60) {  // a leap second stays inside its minute
    second = 59;
    ms = 999;
  }
  out = ((hour * 60 + minute) * 60 + second) * 1000 + ms;
  return true;
}

bool Coordinate(std::string_view field, double limit, double& out) noexcept {
  // The digits before the point (degrees and whole minutes) and after it, as integers:
  // minutes * 10^k exactly.
  const char* p = field.data();
  const char* const end = p + field.size();
  std::uint64_t whole = 0, fraction = 0;
  std::size_t count = 0, decimals = 0;
  for (; p != end; ++p, ++count) {
    const unsigned digit = static_cast<unsigned char>(*p) - static_cast<unsigned>('0');
    if (digit > 9 || count == 18) break;
    whole = whole * 10 + digit;
  }
  if (p != end) {
    if (*p != '.') return false;
    for (++p; p != end; ++p, ++decimals) {
      const unsigned digit = static_cast<unsigned char>(*p) - static_cast<unsigned>('0');
      if (digit > 9 || count + decimals == 18) return false;
      fraction = fraction * 10 + digit;
    }
  }
  if (count + decimals == 0) return false;
  if (decimals > 12) return false;  // no receiver writes that many; keeps the sums in range
  const std::uint64_t scale = Powers_Of_Ten[decimals];
  const std::uint64_t degrees = whole / 100;
  const std::uint64_t minutes = whole % 100 * scale + fraction;  // in 10^-k minutes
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
  if (value > limit) return false;
  out = value;
  return true;
}

}  // namespace morvek::detail::nmea_values
