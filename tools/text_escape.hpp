#pragma once
// Text from the database into the formats the command writes. Names and notes are any
// text a host stored, so each writer quotes it for its format, and bytes that are not
// UTF-8 become U+FFFD so that every reader accepts the file.

#include <string>
#include <string_view>

namespace morvek::tool {

// Valid UTF-8: each invalid byte becomes U+FFFD.
std::string Valid_Utf8(std::string_view text);

// Element text or an attribute value for XML 1.0 (&, <, >, " and ' escaped; control
// characters XML cannot carry become U+FFFD).
std::string Xml_Escaped(std::string_view text);

// A JSON string literal with its quotes.
std::string Json_Quoted(std::string_view text);

// A CSV field (RFC 4180): quoted when it holds a comma, a quote or a line end.
std::string Csv_Field(std::string_view text);

}  // namespace morvek::tool
