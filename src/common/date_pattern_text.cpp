// Splitting of short date and long time patterns into fields and literals.

#include <cctype>

#include "common/date_text.hpp"
#include "common/names.hpp"

namespace morvek::detail {

namespace {

Pattern_Item Field(Pattern_Item::Kind kind, std::size_t run) {
  Pattern_Item item;
  item.kind = kind;
  if (kind == Pattern_Item::Kind::Year)
    item.width = run <= 2 ? 2 : 4;
  else
    item.width = run >= 2 ? 2 : 1;
  return item;
}

void Add_Literal(std::vector<Pattern_Item>& items, std::string_view text) {
  if (text.empty()) return;
  if (items.empty() || items.back().kind != Pattern_Item::Kind::Literal)
    items.push_back(Pattern_Item{});
  items.back().text.append(text);
}

}  // namespace

std::vector<Pattern_Item> Split_Pattern(std::string_view pattern) {
  using Kind = Pattern_Item::Kind;
  std::vector<Pattern_Item> items;
  std::size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i];
    if (Equal_Ignoring_Case(pattern.substr(i, 5), "AM/PM")) {
      items.push_back(Field(Kind::Am_Pm, 1));
      i += 5;
      continue;
    }
    if (c == '\'') {  // quoted literal; an unclosed quote runs to the end
      std::size_t close = pattern.find('\'', i + 1);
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

}  // namespace morvek::detail
