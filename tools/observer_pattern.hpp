#pragma once
// Which observers a command's --observer PATTERN or --observer-exact NAME selects.
//
// A pattern is SQL LIKE: "%" any text, "_" one character, ASCII letters in either case on
// SQLite (as its LIKE compares them) and as written on a server. A backslash takes the
// next "%", "_" or "\" literally ("50\%" is the observer "50%"); before any other
// character it is a backslash ("DOMAIN\ann" is that name). The database is asked with a
// pattern that selects at least as much, and the command keeps what matches exactly.

#include <string>
#include <string_view>

namespace morvek::tool {

struct Observer_Selection {
  std::string text = "%";  // the pattern, or the exact name
  bool exact = false;      // --observer-exact: the name as written, letter case included

  // The LIKE pattern for the database's query: wildcards as they are, and each escaped or
  // literal "%", "_" or "\" as "_" (any one character), so that no backslash reaches the
  // engine and both engines select a superset of the matches.
  std::string Database_Pattern() const;
  // True when the database's answer must still be narrowed with Matches.
  bool Narrows() const;
  // True when `observer` is selected; `ignore_ascii_case` as the engine's LIKE does.
  bool Matches(std::string_view observer, bool ignore_ascii_case) const;
};

// SQL LIKE with the escapes above.
bool Like_Match(std::string_view pattern, std::string_view text, bool ignore_ascii_case);

}  // namespace morvek::tool
