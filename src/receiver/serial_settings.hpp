#pragma once
// Line settings text "baud,parity,data,stop" as in "4800,N,8,1": parsing and the
// canonical text form.

#include <optional>
#include <string>
#include <string_view>

namespace morvek::detail {

struct Line_Settings {
  int baud = 4800;
  char parity = 'N';     // N (none), E (even), O (odd), M (mark), S (space)
  int data_bits = 8;     // 4 to 8
  int stop_tenths = 10;  // 10, 15 or 20: one, one and a half or two stop bits
};

// Parses the text; nullopt when it is malformed (wrong number of parts, a baud rate the
// line cannot run at, an unknown parity letter, data bits outside 4..8, stop bits other
// than 1, 1.5 or 2). The parity letter may be given in either case.
std::optional<Line_Settings> Parse_Line_Settings(std::string_view text);

// The canonical text: "4800,N,8,1", "9600,E,7,1.5".
std::string Format_Line_Settings(const Line_Settings& settings);

}  // namespace morvek::detail
