#pragma once
// Text helpers for the XML writers: every class builds its element by concatenation, and
// whatever a writer writes must read back as the same text.

#include <string>
#include <string_view>

namespace morvek::detail {

// True when XML 1.0 element content can carry the text exactly: valid UTF-8 made of the
// characters XML allows (TAB, LF, CR and everything from U+0020 on, except the surrogates,
// U+FFFE and U+FFFF). NUL and the other control characters below U+0020 cannot be
// carried, not even as character references.
bool Xml_Can_Carry(std::string_view text);

// For the setters of text that an element carries: the text itself, or Invalid procedure
// call (5) when XML cannot carry it, so that every accepted value round-trips.
std::string Xml_Carried_Text(std::string text);

// Element content for the text: '&', '<' and '>' as "&amp;", "&lt;" and "&gt;", a CR as
// "&#13;" (a reader turns a literal CR into a line feed), everything else as it is, quotes
// included. Text that did not come through a setter (a row another program wrote) may
// hold what XML cannot carry: each such character or invalid byte becomes U+FFFD, so the
// element always reads back.
std::string Xml_Escape(std::string_view text);

}  // namespace morvek::detail
