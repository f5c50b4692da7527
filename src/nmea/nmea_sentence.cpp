#include "nmea/nmea_sentence.hpp"

#include <bit>
#include <cstdint>
#include <cstring>

namespace morvek::detail {
namespace {

bool Is_Capital(char c) noexcept { return c >= 'A' && c <= 'Z'; }

// Exclusive-or of every byte, eight at a time: the bytes of each lane fold into one. The
// last partial word is the end of the last eight bytes, its earlier bytes shifted out.
std::uint8_t Xor_Of(std::string_view text) noexcept {
  const char* p = text.data();
  const std::size_t n = text.size();
  std::uint64_t lanes = 0, more_lanes = 0;
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    std::uint64_t word, next;
    std::memcpy(&word, p + i, 8);
    std::memcpy(&next, p + i + 8, 8);
    lanes ^= word;
    more_lanes ^= next;
  }
  lanes ^= more_lanes;
  if (i + 8 <= n) {
    std::uint64_t word;
    std::memcpy(&word, p + i, 8);
    lanes ^= word;
    i += 8;
  }
  const std::size_t rest = n - i;
  if (rest > 0) {
    if (n >= 8 && std::endian::native == std::endian::little) {
      std::uint64_t word;
      std::memcpy(&word, p + n - 8, 8);
      lanes ^= word >> (8 * (8 - rest));
    } else {
      for (; i < n; ++i) lanes ^= static_cast<std::uint8_t>(p[i]);
    }
  }
  lanes ^= lanes >> 32;
  lanes ^= lanes >> 16;
  lanes ^= lanes >> 8;
  return static_cast<std::uint8_t>(lanes);
}

}  // namespace

std::string_view Nmea_Identifier(std::string_view sentence) noexcept {
  return sentence.substr(0, sentence.find(','));
}

std::string_view Rmc_Talker(std::string_view identifier) noexcept {
  if (identifier.size() != 6 || identifier[0] != '$' || !Is_Capital(identifier[1]) ||
      !Is_Capital(identifier[2]) || identifier.substr(3) != "RMC")
    return {};
  return identifier.substr(1, 2);
}

bool Has_Checksum_Suffix(std::string_view sentence) noexcept {
  std::size_t n = sentence.size();
  return n >= 3 && sentence[n - 3] == '*' && Hex_Value(sentence[n - 2]) >= 0 &&
         Hex_Value(sentence[n - 1]) >= 0;
}

std::string_view Without_Checksum_Suffix(std::string_view sentence) noexcept {
  if (Has_Checksum_Suffix(sentence)) sentence.remove_suffix(3);
  return sentence;
}

bool Checksum_Matches(std::string_view sentence) noexcept {
  if (!Has_Checksum_Suffix(sentence)) return false;
  std::size_t n = sentence.size();
  int expected = Hex_Value(sentence[n - 2]) * 16 + Hex_Value(sentence[n - 1]);
  std::string_view body = sentence.substr(0, n - 3);
  if (!body.empty() && (body[0] == '$' || body[0] == '!')) body.remove_prefix(1);
  return Xor_Of(body) == expected;
}

void Split_First_Fields(std::string_view text, Nmea_Fields& fields) noexcept {
  fields.count = 0;
  const char* const begin = text.data();
  const std::size_t n = text.size();
  std::size_t start = 0;  // of the field being read
  auto comma_at = [&](std::size_t at) {
    fields.field[fields.count++] = {begin + start, at - start};
    start = at + 1;
  };
  std::size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // Eight characters at a time: a byte of `commas` has its high bit set exactly where
    // the text holds ",", and the lowest set byte is the first of them.
    constexpr std::uint64_t low7 = 0x7f7f7f7f7f7f7f7fULL, comma = 0x2c2c2c2c2c2c2c2cULL;
    for (; i + 8 <= n && fields.count < Nmea_Fields::Capacity; i += 8) {
      std::uint64_t word;
      std::memcpy(&word, begin + i, 8);
      const std::uint64_t x = word ^ comma;
      std::uint64_t commas = ~(((x & low7) + low7) | x | low7);
      while (commas != 0 && fields.count < Nmea_Fields::Capacity) {
        comma_at(i + static_cast<std::size_t>(std::countr_zero(commas) >> 3));
        commas &= commas - 1;
      }
      if (commas != 0) {  // the split is full: count from the next comma on
        i += static_cast<std::size_t>(std::countr_zero(commas) >> 3);
        break;
      }
    }
  }
  for (; i < n && fields.count < Nmea_Fields::Capacity; ++i)
    if (begin[i] == ',') comma_at(i);
  if (fields.count < Nmea_Fields::Capacity) {
    comma_at(n);
    return;
  }
  // Past the fields that are split, only count (a long run of text: a library search).
  ++fields.count;  // the field that starts at `start`
  const char* p = begin + start;
  std::size_t rest = n - start;
  while (rest > 0) {
    const void* found = std::memchr(p, ',', rest);
    if (!found) break;
    ++fields.count;
    std::size_t skipped = static_cast<std::size_t>(static_cast<const char*>(found) - p) + 1;
    p += skipped;
    rest -= skipped;
  }
}

}  // namespace morvek::detail
