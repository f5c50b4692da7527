#include "observer_pattern.hpp"

#include <vector>

#include "ascii_case.hpp"

namespace morvek::tool {
namespace {

bool Is_Special(char c) { return c == '%' || c == '_' || c == '\\'; }

// One element of a pattern: a wildcard, or a character to match (its bytes).
struct Element {
  enum Kind { Any_Text, Any_Character, Literal } kind = Literal;
  std::string_view bytes;
};

// As SQLite reads characters: a lead byte takes the continuation bytes after it; any other
// byte (ASCII, a stray continuation byte) is a character of its own.
std::size_t Character_Length(std::string_view text, std::size_t at) {
  std::size_t end = at + 1;
  if (static_cast<unsigned char>(text[at]) < 0xC0) return 1;
  while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  return end - at;
}

std::vector<Element> Elements_Of(std::string_view pattern) {
  std::vector<Element> elements;
  for (std::size_t i = 0; i < pattern.size();) {
    const char c = pattern[i];
    if (c == '\\' && i + 1 < pattern.size() && Is_Special(pattern[i + 1])) {
      elements.push_back({Element::Literal, pattern.substr(i + 1, 1)});
      i += 2;
    } else if (c == '%') {
      elements.push_back({Element::Any_Text, {}});
      ++i;
    } else if (c == '_') {
      elements.push_back({Element::Any_Character, {}});
      ++i;
    } else {
      const std::size_t n = Character_Length(pattern, i);
      elements.push_back({Element::Literal, pattern.substr(i, n)});
      i += n;
    }
  }
  return elements;
}

bool Same(std::string_view a, std::string_view b, bool ignore_ascii_case) {
  return ignore_ascii_case ? Same_Ignoring_Case(a, b) : a == b;
}

}  // namespace

bool Like_Match(std::string_view pattern, std::string_view text, bool ignore_ascii_case) {
  const std::vector<Element> elements = Elements_Of(pattern);
  // Greedy matching that goes back to the last "%" on a mismatch: linear in practice.
  std::size_t e = 0, t = 0, star = elements.size(), resume = 0;
  while (t < text.size()) {
    const std::size_t n = Character_Length(text, t);
    if (e < elements.size() && elements[e].kind == Element::Any_Text) {
      star = e++;
      resume = t;
    } else if (e < elements.size() &&
               (elements[e].kind == Element::Any_Character ||
                Same(elements[e].bytes, text.substr(t, n), ignore_ascii_case))) {
      ++e;
      t += n;
    } else if (star != elements.size()) {
      e = star + 1;
      resume += Character_Length(text, resume);
      t = resume;
    } else {
      return false;
    }
  }
  while (e < elements.size() && elements[e].kind == Element::Any_Text) ++e;
  return e == elements.size();
}

std::string Observer_Selection::Database_Pattern() const {
  std::string pattern;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (exact) {
      pattern += Is_Special(c) ? '_' : c;
    } else if (c == '\\') {
      // "\%" and the like are one literal character; a lone backslash is one too.
      if (i + 1 < text.size() && Is_Special(text[i + 1])) ++i;
      pattern += '_';
    } else {
      pattern += c;
    }
  }
  return pattern;
}

bool Observer_Selection::Narrows() const { return exact || text.find('\\') != std::string::npos; }

bool Observer_Selection::Matches(std::string_view observer, bool ignore_ascii_case) const {
  if (exact) return observer == text;
  return Like_Match(text, observer, ignore_ascii_case);
}

}  // namespace morvek::tool
