#pragma once
// Limits the parser keeps while it parses, through its SAX table: costs that depend on
// what entities and declarations produce, which no look at the raw text can see.
//  - The attributes of each element in an internal entity's replacement text are counted
//    when the parser first looks the entity up, before it parses it (kMax_Attributes).
//  - No element type may declare more than kMax_Attributes attributes (the parser adds
//    the declared defaults to every such element, one comparison per pair).
//  - The parser's name dictionary holds at most kMax_Names distinct names: it stops
//    growing its table at some thousands of entries, after which each new name costs a
//    walk along an ever longer chain.
// A guard that refuses stops the parser; the document is then not well-formed.

#include <libxml/parser.h>

#include <cstddef>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace morvek::detail {

inline constexpr std::size_t kMax_Names = 65536;

class Parse_Guard {
 public:
  // Installs the hooks into the context's SAX table; the guard must outlive the parse.
  explicit Parse_Guard(xmlParserCtxtPtr context);
  Parse_Guard(const Parse_Guard&) = delete;
  Parse_Guard& operator=(const Parse_Guard&) = delete;

  bool Refused() const noexcept { return refused_; }

  // For the hooks: the guard of a context, and a refusal.
  static Parse_Guard* Of(void* user_data);
  void Refuse(void* user_data);
  // Refuses when the dictionary holds too many names; false when refused.
  bool Names_Within_Limit(void* user_data);

  std::unordered_set<const void*> checked_entities;
  std::unordered_map<std::string, std::size_t> declared_attributes;

 private:
  bool refused_ = false;
};

}  // namespace morvek::detail
