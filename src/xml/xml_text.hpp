#pragma once
// Text helpers for the XML writers: every class builds its element by concatenation, and
// whatever a writer writes must read back as the same text. The escaping itself is the
// public one of morvek/text.hpp.

#include <string>
#include <string_view>

#include "morvek/text.hpp"

namespace morvek::detail {

// True when XML 1.0 element content can carry the text exactly (morvek::Xml_Can_Carry).
inline bool Xml_Can_Carry(std::string_view text) { return morvek::Xml_Can_Carry(text); }

// For the setters of text that an element carries: the text itself, or Invalid procedure
// call (5) when XML cannot carry it, so that every accepted value round-trips.
std::string Xml_Carried_Text(std::string text);

// Element content for the text, quotes as they are (morvek::Xml_Text): a row another
// program wrote may hold what XML cannot carry, which becomes U+FFFD.
inline std::string Xml_Escape(std::string_view text) { return morvek::Xml_Text(text); }

}  // namespace morvek::detail
