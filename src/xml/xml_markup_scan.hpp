#pragma once
// A look at XML text before the parser sees it. The parser checks each attribute of an
// element against all the earlier ones, so an element with tens of thousands of
// attributes costs seconds; such text is refused before parsing instead. So is nesting
// deeper than the parser's usual limit, which holds for every document this way (also
// for those parsed without the parser's own size limits).

#include <cstddef>
#include <string_view>

namespace morvek::detail {

// The most attributes (namespace declarations included) one element may have.
inline constexpr std::size_t kMax_Attributes = 256;
// The deepest nesting of elements.
inline constexpr std::size_t kMax_Depth = 256;

struct Markup_Scan {
  bool within_limits;  // no start tag has more than kMax_Attributes, no nesting is deeper
  bool has_doctype;    // the text holds a document type declaration
};

// Scans a whole document: its start tags (outside comments, CDATA sections, processing
// instructions and the document type declaration, whose quoted literals are skipped).
Markup_Scan Scan_Document(std::string_view text);

// The attribute check for content alone, such as the replacement text of an entity the
// parser is about to parse (whose nesting the parser limits itself).
bool Content_Attributes_Within_Limit(std::string_view content);

}  // namespace morvek::detail
