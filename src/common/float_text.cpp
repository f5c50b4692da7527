// Texts of 32-bit floats: the general form at 7 significant digits (labels, conversions),
// one rounding std::to_chars; and the exact form, the fewest of 7, 8 or 9 digits that read
// back as the same float both directly and through a double (XML). The exact form is
// written for every float of every XML text, so its usual case costs one shortest-digits
// std::to_chars into a stack buffer and no allocation beyond the result.
//
// Why the shortest digits S give the same text as rounding: let R(P) be the exact value
// rounded to P significant digits (what "%.*G" writes), and let the round-trip interval
// be the values that read back as the float v.
// - S has k <= 7 digits: S and R(7) are both multiples of 10^(X-6), X being v's decimal
//   exponent, and both lie within half the gap above v (R(7) is at least as close to v
//   as S). When that unit is at least the gap, only one such multiple fits, so R(7) = S.
// - S has k = 8 or 9 digits: fewer digits never read back; R(k) is the closest k-digit
//   decimal and S the closest one that reads back, so R(k) = S when the interval is
//   symmetric (v is no power of two with a smaller gap below).
// - "Reads back through a double" fails only when the double nearest S is the midpoint
//   between v and its neighbour; S well inside half the gap is safely away from it.
// Whatever falls outside these cases (one float in eighty over all bit patterns, next to
// none among coordinates) takes the trial path, which rounds at 7, 8 and 9 digits and
// reads each back, as the definition says. An offline run over every finite float found
// both forms equal to the trial path's.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "common/localized_number.hpp"
#include "common/text_forms.hpp"

namespace morvek::detail {

namespace {

// Powers of ten as the nearest doubles; only used for comparisons with wide margins.
constexpr double kPowers_Of_Ten[] = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14,
    1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22, 1e23, 1e24, 1e25, 1e26, 1e27, 1e28, 1e29,
    1e30, 1e31, 1e32, 1e33, 1e34, 1e35, 1e36, 1e37, 1e38, 1e39, 1e40, 1e41, 1e42, 1e43, 1e44,
    1e45, 1e46, 1e47, 1e48, 1e49, 1e50, 1e51, 1e52, 1e53, 1e54, 1e55, 1e56, 1e57, 1e58, 1e59};

// n * 10^exponent for |exponent| < 60.
double Scaled(double n, int exponent) {
  return exponent >= 0 ? n * kPowers_Of_Ten[exponent] : n / kPowers_Of_Ten[-exponent];
}

float Float_From_Bits(std::uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// The shortest decimal digits that read back as a float, and where the point goes.
struct Shortest_Digits {
  char digits[12];
  int count = 0;            // significant digits, 1 to 9, no trailing zero
  int exponent = 0;         // decimal exponent of the first digit
  std::uint32_t value = 0;  // the digits as a whole number
};

// `magnitude` is finite and positive.
void Shortest(float magnitude, Shortest_Digits& s) {
  char buffer[32];  // "d.dddddddde-XX"
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
  const char* p = buffer;
  for (; p < result.ptr && *p != 'e'; ++p) {
    if (*p == '.') continue;
    s.digits[s.count++] = *p;
    s.value = s.value * 10 + static_cast<std::uint32_t>(*p - '0');
  }
  int exponent = 0;
  std::from_chars(p + (p[1] == '+' ? 2 : 1), result.ptr, exponent);  // "e+XX" or "e-XX"
  s.exponent = exponent;
}

// The "%.*G" layout of digits at a precision: plain for -4 <= exponent < precision,
// otherwise mantissa, E, sign and two or more exponent digits. No trailing zeros.
std::string General_Layout(bool negative, const Shortest_Digits& s, int precision) {
  // A one-character separator is written in place; a longer one goes through Localize.
  const std::string& setting = Regional_Settings::Current().decimal_separator;
  const char point = setting.size() == 1 ? setting[0] : '.';
  char text[32];  // at most "-0.0000123456789" or "-1.23456789E-45"
  char* out = text;
  const char* digits = s.digits;
  const auto copy = [&out](const char* from, int count) {
    for (int i = 0; i < count; ++i) *out++ = from[i];
  };
  if (negative) *out++ = '-';
  if (s.exponent < -4 || s.exponent >= precision) {
    *out++ = digits[0];
    if (s.count > 1) {
      *out++ = point;
      copy(digits + 1, s.count - 1);
    }
    const int e = s.exponent < 0 ? -s.exponent : s.exponent;
    *out++ = 'E';
    *out++ = s.exponent < 0 ? '-' : '+';
    if (e < 10) *out++ = '0';
    out = std::to_chars(out, text + sizeof text, e).ptr;
  } else if (s.exponent < 0) {
    *out++ = '0';
    *out++ = point;
    for (int i = -1; i > s.exponent; --i) *out++ = '0';
    copy(digits, s.count);
  } else {
    const int whole = s.exponent + 1;
    copy(digits, s.count < whole ? s.count : whole);
    for (int i = s.count; i < whole; ++i) *out++ = '0';
    if (s.count > whole) {
      *out++ = point;
      copy(digits + whole, s.count - whole);
    }
  }
  const std::string_view written(text, static_cast<std::size_t>(out - text));
  return setting.size() > 1 ? Localize(written) : std::string(written);
}

// What the shortest digits of a float tell about its rounded forms.
struct Shortest_Facts {
  Shortest_Digits s;
  bool seven_is_shortest = false;  // R(7) = S
  bool exact_is_shortest = false;  // R(k) = S for k = 8 or 9
  bool double_safe = false;        // S reads back as v through a double
};

Shortest_Facts Facts(float magnitude) {
  Shortest_Facts f;
  Shortest(magnitude, f.s);
  std::uint32_t bits;
  std::memcpy(&bits, &magnitude, sizeof bits);
  const double v = magnitude;
  const double gap_below = v - Float_From_Bits(bits - 1);  // bits >= 1: v is positive
  const double gap_above =
      bits == 0x7f7fffffu ? gap_below : static_cast<double>(Float_From_Bits(bits + 1)) - v;

  // v's decimal exponent is S's, or one less when S is a power of ten rounded up from v.
  const bool power_of_ten = f.s.count == 1 && f.s.digits[0] == '1';
  const int unit_exponent = f.s.exponent - 6 - (power_of_ten ? 1 : 0);
  f.seven_is_shortest = f.s.count <= 7 && Scaled(1.0, unit_exponent) >= gap_above;
  f.exact_is_shortest = f.s.count >= 8 && gap_below == gap_above;

  const double decimal = Scaled(f.s.value, f.s.exponent - f.s.count + 1);
  const double gap = decimal >= v ? gap_above : gap_below;
  f.double_safe = std::fabs(decimal - v) < gap * (0.5 - 1e-6);
  return f;
}

// "%.*G" of the exact value, in the C locale; its length.
std::size_t General_C_Text(char (&buffer)[64], double value, int precision) {
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision);
  return static_cast<std::size_t>(result.ptr - buffer);
}

// The definition itself: the first of 7, 8 and 9 digits whose text reads back both ways
// (9 digits always read back directly).
std::string Exact_By_Trial(float value) {
  char buffer[64];
  std::size_t size = 0;
  for (int precision = 7; precision <= 9; ++precision) {
    size = General_C_Text(buffer, value, precision);
    float direct = 0;
    double through_double = 0;
    std::from_chars(buffer, buffer + size, direct);
    std::from_chars(buffer, buffer + size, through_double);
    if (direct == value && static_cast<float>(through_double) == value) break;
  }
  return Localize_Buffer(buffer, size);
}

}  // namespace

std::string Format_Single(float value) {
  if (!std::isfinite(value)) return Non_Finite_Text(value);
  if (value == 0) return "0";  // also negative zero
  char buffer[64];
  return Localize_Buffer(buffer, General_C_Text(buffer, value, 7));
}

std::string Format_Single_Exact(float value) {
  if (!std::isfinite(value)) return Non_Finite_Text(value);
  if (value == 0) return "0";
  const Shortest_Facts f = Facts(std::fabs(value));
  if (f.seven_is_shortest && f.double_safe) return General_Layout(value < 0, f.s, 7);
  if (f.exact_is_shortest && (f.double_safe || f.s.count == 9))
    return General_Layout(value < 0, f.s, f.s.count);
  return Exact_By_Trial(value);
}

}  // namespace morvek::detail
