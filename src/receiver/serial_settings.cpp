/*
 * Turns the four-part settings text into a Line_Settings and back. Parsing checks the parts from
 * left to right and gives up at the first bad one, so the caller gets a complete result or none.
 * Formatting works from the stored values, so "9600,n,08,1" comes back as "9600,N,8,1".
 */
#include "receiver/serial_settings.hpp"

#include <charconv>
#include <vector>

namespace morvek::detail {
namespace {

// Baud rates the POSIX line discipline can run at (see termios speeds).
constexpr int Supported_Bauds[] = {50,     75,     110,    134,    150,    200,    300,    600,
                                   1200,   1800,   2400,   4800,   9600,   19200,  38400,  57600,
                                   115200, 230400, 460800, 500000, 576000, 921600, 1000000};

// Empty pieces are kept: "9600,,8" gives three parts and an empty text gives one, so the caller's
// count of four catches missing and extra commas alike.
std::vector<std::string_view> Split_Commas(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
}

// A whole decimal number made of digits only.
std::optional<int> Whole_Number(std::string_view text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that is no digit, so the end check refuses "8x". It
  // does accept a leading minus, which the last test refuses, even for "-0".
  if (ec != std::errc() || end != text.data() + text.size() || text[0] == '-') return std::nullopt;
  return value;
}

}  // namespace

std::optional<Line_Settings> Parse_Line_Settings(std::string_view text) {
  std::vector<std::string_view> parts = Split_Commas(text);
  if (parts.size() != 4) return std::nullopt;
  Line_Settings s;

  std::optional<int> baud = Whole_Number(parts[0]);
  if (!baud) return std::nullopt;
  bool known = false;
  for (int b : Supported_Bauds) known = known || b == *baud;
  if (!known) return std::nullopt;
  s.baud = *baud;

  if (parts[1].size() != 1) return std::nullopt;
  char p = parts[1][0];
  if (p >= 'a' && p <= 'z') p = static_cast<char>(p - 'a' + 'A');
  if (p != 'N' && p != 'E' && p != 'O' && p != 'M' && p != 'S') return std::nullopt;
  s.parity = p;

  std::optional<int> data = Whole_Number(parts[2]);
  if (!data || *data < 4 || *data > 8) return std::nullopt;
  s.data_bits = *data;

  // The stop part is compared as text, so "1.0" or " 1" is refused.
  if (parts[3] == "1") {
    s.stop_tenths = 10;
  } else if (parts[3] == "1.5") {
    s.stop_tenths = 15;
  } else if (parts[3] == "2") {
    s.stop_tenths = 20;
  } else {
    return std::nullopt;
  }
  return s;
}

std::string Format_Line_Settings(const Line_Settings& s) {
  std::string stop = s.stop_tenths == 15 ? "1.5" : (s.stop_tenths == 20 ? "2" : "1");
  return std::to_string(s.baud) + "," + std::string(1, s.parity) + "," +
         std::to_string(s.data_bits) + "," + stop;
}

}  // namespace morvek::detail
