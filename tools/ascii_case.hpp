#pragma once
// Letter case of ASCII text, as the command compares names, options, header words and
// connection-string keys: A-Z against a-z, every other byte as it is (whatever the locale).

#include <string>
#include <string_view>

namespace morvek::tool {

inline char Ascii_Lower(char c) noexcept {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string Ascii_Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = Ascii_Lower(c);
  return lower;
}

inline bool Same_Ignoring_Case(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Ascii_Lower(a[i]) != Ascii_Lower(b[i])) return false;
  return true;
}

// True when `text` begins with `prefix` in either case.
inline bool Starts_Ignoring_Case(std::string_view text, std::string_view prefix) noexcept {
  return text.size() >= prefix.size() && Same_Ignoring_Case(text.substr(0, prefix.size()), prefix);
}

}  // namespace morvek::tool
