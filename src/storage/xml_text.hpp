#pragma once
// Text helpers for the XML writers: every class builds its element by concatenation.

#include <string>
#include <string_view>

namespace morvek::detail {

// The text with '&', '<' and '>' written as "&amp;", "&lt;" and "&gt;"; everything else,
// quotes included, stays as it is (element content needs no more).
std::string Xml_Escape(std::string_view text);

}  // namespace morvek::detail
