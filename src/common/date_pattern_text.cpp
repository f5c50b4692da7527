// Splitting of short date and long time patterns into fields and literals, and the
// thread's split patterns, kept until its regional settings change.

#include <cctype>
#include <cstdint>
#include <utility>

#include "common/date_text.hpp"
#include "common/names.hpp"
#include "common/number_scan_text.hpp"
#include "morvek/regional_settings.hpp"

namespace morvek::detail {

namespace {

// A year gets 2 or 4 digits, so "y" gives 2 and "yyy" gives 4. Other fields stop at 2, so "dddd"
// is written as a two-digit day number, not a weekday name.
Pattern_Item Field(Pattern_Item::Kind kind, std::size_t run) {
  Pattern_Item item;
  item.kind = kind;
  if (kind == Pattern_Item::Kind::Year)
    item.width = run <= 2 ? 2 : 4;
  else
    item.width = run >= 2 ? 2 : 1;
  return item;
}

// Joins neighbouring literal pieces into one item, so two literals never stand side by side.
// Time_Separator relies on this, as it looks only at the single item after the hours.
void Add_Literal(std::vector<Pattern_Item>& items, std::string_view text) {
  if (text.empty()) return;
  if (items.empty() || items.back().kind != Pattern_Item::Kind::Literal)
    items.push_back(Pattern_Item{});
  items.back().text.append(text);
}

// "H.mm" gives "."; "H mm" has only a blank after the hours, which trims to nothing, so the result
// is ":".
std::string Time_Separator(const std::vector<Pattern_Item>& items) {
  using Kind = Pattern_Item::Kind;
  for (std::size_t i = 0; i + 1 < items.size(); ++i) {
    if ((items[i].kind == Kind::Hour_12 || items[i].kind == Kind::Hour_24) &&
        items[i + 1].kind == Kind::Literal) {
      std::string_view separator = Trim_Blanks(items[i + 1].text);
      if (!separator.empty()) return std::string(separator);
    }
  }
  return ":";
}

}  // namespace

std::vector<Pattern_Item> Split_Pattern(std::string_view pattern) {
  using Kind = Pattern_Item::Kind;
  std::vector<Pattern_Item> items;
  std::size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i];
    // Tested before the letter runs, which would otherwise split the marker into literals and
    // month fields.
    if (Equal_Ignoring_Case(pattern.substr(i, 5), "AM/PM")) {
      items.push_back(Field(Kind::Am_Pm, 1));
      i += 5;
      continue;
    }
    if (c == '\'') {  // quoted literal; an unclosed quote runs to the end
      std::size_t close = pattern.find('\'', i + 1);
      // With no closing quote, i ends one past the size, which the loop condition still handles.
      if (close == std::string_view::npos) close = pattern.size();
      Add_Literal(items, pattern.substr(i + 1, close - i - 1));
      i = close + 1;
      continue;
    }
    std::size_t run = 1;
    while (i + run < pattern.size() && pattern[i + run] == c) ++run;
    switch (c) {
      case 'd':
        items.push_back(Field(Kind::Day, run));
        break;
      case 'M':
        items.push_back(Field(Kind::Month, run));
        break;
      case 'y':
        items.push_back(Field(Kind::Year, run));
        break;
      case 'h':
        items.push_back(Field(Kind::Hour_12, run));
        break;
      case 'H':
        items.push_back(Field(Kind::Hour_24, run));
        break;
      case 'm':
        items.push_back(Field(Kind::Minute, run));
        break;
      case 's':
        items.push_back(Field(Kind::Second, run));
        break;
      case 't':
        items.push_back(Field(Kind::Am_Pm, run));
        break;
      default:
        Add_Literal(items, pattern.substr(i, run));
        break;
    }
    i += run;
  }
  return items;
}

// The reference points into thread-local storage: it must not be passed to another thread, and a
// call after a settings change overwrites what it refers to.
const Date_Patterns& Current_Date_Patterns() {
  struct Cache {
    Date_Patterns patterns;
    std::uint64_t generation = 0;
    bool built = false;
  };
  thread_local Cache cache;
  const std::uint64_t generation = Regional_Settings_Generation();
  // The built flag forces the first split even if the generation is still 0, the cache's initial
  // value.
  if (!cache.built || cache.generation != generation) {
    const Regional_Settings& settings = Regional_Settings::Current();
    // Built aside and moved in at the end, so an exception while splitting leaves the old patterns
    // and generation in place and the next call tries again.
    Date_Patterns fresh;
    fresh.short_date = Split_Pattern(settings.short_date_pattern);
    fresh.long_time = Split_Pattern(settings.long_time_pattern);
    fresh.time_separator = Time_Separator(fresh.long_time);
    cache.patterns = std::move(fresh);
    cache.generation = generation;
    cache.built = true;
  }
  return cache.patterns;
}

}  // namespace morvek::detail
