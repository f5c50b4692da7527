#include "nmea/nmea_values.hpp"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace morvek::detail::nmea_values {
namespace {

bool Is_Digit(char c) { return c >= '0' && c <= '9'; }

constexpr std::uint64_t Powers_Of_Ten[] = {
    1,        10,        100,        1000,        10000,        100000,       1000000,
    10000000, 100000000, 1000000000, 10000000000, 100000000000, 1000000000000};

}  // namespace

namespace {

// Where a split writes: the start of each field after a comma, those past Capacity all
// in the last slot (so that the loops store without a test).
struct Split_Writer {
  Split_Sentence& out;
  std::size_t commas = 0;

  Split_Writer(const char* text, Split_Sentence& into) noexcept : out(into) {
    out.text = text;
    out.start[0] = 0;
  }
  void Comma_At(std::size_t at) noexcept {
    constexpr std::size_t Last = Split_Sentence::Capacity + 1;
    out.start[commas < Last - 1 ? commas + 1 : Last] = at + 1;
    ++commas;
  }
  void Finish(std::size_t size) noexcept {
    if (commas < Split_Sentence::Capacity) out.start[commas + 1] = size + 1;
    out.count = commas + 1;
  }
};

std::uint8_t Fold(std::uint64_t lanes) noexcept {
  lanes ^= lanes >> 32;
  lanes ^= lanes >> 16;
  lanes ^= lanes >> 8;
  return static_cast<std::uint8_t>(lanes);
}

}  // namespace

std::uint8_t Split_And_Xor_Portable(std::string_view body, Split_Sentence& out) noexcept {
  const char* const p = body.data();
  const std::size_t n = body.size();
  Split_Writer split(p, out);
  std::uint64_t lanes = 0;
  std::size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // Eight characters a word: the exclusive-or folds lane by lane; a byte of `found`
    // has its high bit set exactly where the word holds ",".
    constexpr std::uint64_t low7 = 0x7f7f7f7f7f7f7f7fULL, comma = 0x2c2c2c2c2c2c2c2cULL;
    auto each_comma = [&](std::uint64_t word, std::size_t base) noexcept {
      const std::uint64_t x = word ^ comma;
      for (std::uint64_t found = ~(((x & low7) + low7) | x | low7); found != 0; found &= found - 1)
        split.Comma_At(base + static_cast<std::size_t>(std::countr_zero(found) >> 3));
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
  } else {
    for (; i < n; ++i) {
      lanes ^= static_cast<unsigned char>(p[i]);
      if (p[i] == ',') split.Comma_At(i);
    }
  }
  split.Finish(n);
  return Fold(lanes);
}

#if defined(__SSE2__)

namespace {

// From byte `rest` on, 16 bytes of which the last `rest` are set: the mask that keeps the
// last `rest` characters of a 16-character load.
alignas(16) constexpr unsigned char Last_Of_16[32] = {
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};

}  // namespace

std::uint8_t Split_And_Xor(std::string_view body, Split_Sentence& out) noexcept {
  const char* const p = body.data();
  const std::size_t n = body.size();
  Split_Writer split(p, out);
  // Sixteen characters a step: the exclusive-or folds lane by lane, and each step gives a
  // bit per comma; the bits of 64 characters are then taken in one loop.
  const __m128i comma = _mm_set1_epi8(',');
  __m128i sum = _mm_setzero_si128();
  auto comma_bits = [&](__m128i chars) noexcept {
    return static_cast<std::uint64_t>(
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chars, comma))));
  };
  for (std::size_t block = 0; block < n; block += 64) {
    const std::size_t size = n - block < 64 ? n - block : 64;
    std::uint64_t found = 0;
    std::size_t i = 0;
    for (; i + 16 <= size; i += 16) {
      const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + block + i));
      sum = _mm_xor_si128(sum, chars);
      found |= comma_bits(chars) << i;
    }
    if (i < size) {
      // The last block's last characters (block + size is the end of the text).
      const std::size_t rest = size - i;
      if (n >= 16) {
        // The 16 characters that end the text, those already taken masked off.
        const __m128i chars =
            _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 16)),
                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(Last_Of_16 + rest)));
        sum = _mm_xor_si128(sum, chars);
        found |= comma_bits(chars) >> (16 - rest) << i;
      } else {
        alignas(16) char copy[16] = {};
        std::memcpy(copy, p + block + i, rest);
        const __m128i chars = _mm_load_si128(reinterpret_cast<const __m128i*>(copy));
        sum = _mm_xor_si128(sum, chars);
        found |= comma_bits(chars) << i;
      }
    }
    for (; found != 0; found &= found - 1)
      split.Comma_At(block + static_cast<std::size_t>(std::countr_zero(found)));
  }
  split.Finish(n);
  sum = _mm_xor_si128(sum, _mm_srli_si128(sum, 8));
  return Fold(static_cast<std::uint64_t>(_mm_cvtsi128_si64(sum)));
}

#else

std::uint8_t Split_And_Xor(std::string_view body, Split_Sentence& out) noexcept {
  return Split_And_Xor_Portable(body, out);
}

#endif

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
