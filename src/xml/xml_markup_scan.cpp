// The attribute count of every start tag and the nesting depth, found without parsing. The scan
// follows the tokens the parser follows up to the first malformed one (where the parser stops too):
// tags with their quoted values, comments, CDATA sections, processing instructions and
// the document type declaration.

#include "xml/xml_markup_scan.hpp"

namespace morvek::detail {

namespace {

constexpr std::size_t npos = std::string_view::npos;

bool Is_Name_Start(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
}

bool At(std::string_view text, std::size_t i, std::string_view token) {
  return text.substr(i, token.size()) == token;
}

// The position just past `terminator` at or after i, or npos.
std::size_t Past(std::string_view text, std::size_t i, std::string_view terminator) {
  const std::size_t at = text.find(terminator, i);
  return at == npos ? npos : at + terminator.size();
}

// The position just past the quoted literal that starts at i, or npos.
std::size_t Past_Literal(std::string_view text, std::size_t i) {
  const std::size_t close = text.find(text[i], i + 1);
  return close == npos ? npos : close + 1;
}

// Counts the attributes of the start tag whose '<' is at i, stopping once the count is
// past the limit; `end` becomes the position after the tag (npos when it never ends).
std::size_t Tag_Attributes(std::string_view text, std::size_t i, std::size_t& end) {
  std::size_t count = 0;
  for (std::size_t j = i + 1; j < text.size() && count <= kMax_Attributes; ++j) {
    const char c = text[j];
    if (c == '"' || c == '\'') {
      j = Past_Literal(text, j);
      if (j == npos) break;
      --j;
    } else if (c == '=') {
      ++count;
    } else if (c == '>' || c == '<') {  // '<' here is malformed: the parser stops there
      end = c == '>' ? j + 1 : j;
      return count;
    }
  }
  end = npos;
  return count;
}

// The position after the document type declaration whose "<!DOCTYPE" is at i, skipping
// the quoted literals, comments and processing instructions of its internal subset.
std::size_t Past_Doctype(std::string_view text, std::size_t i) {
  bool in_subset = false;
  for (std::size_t j = i + 9; j < text.size();) {
    const char c = text[j];
    if (c == '"' || c == '\'') {
      j = Past_Literal(text, j);
    } else if (in_subset && At(text, j, "<!--")) {
      j = Past(text, j + 4, "-->");
    } else if (in_subset && At(text, j, "<?")) {
      j = Past(text, j + 2, "?>");
    } else if (c == '[') {
      in_subset = true;
      ++j;
    } else if (c == ']') {
      in_subset = false;
      ++j;
    } else if (c == '>' && !in_subset) {
      return j + 1;
    } else {
      ++j;
    }
    if (j == npos) return npos;
  }
  return npos;
}

bool Scan(std::string_view text, bool* has_doctype) {
  std::size_t i = 0;
  std::size_t depth = 0;
  while (i != npos && (i = text.find('<', i)) != npos) {
    if (At(text, i, "<!--")) {
      i = Past(text, i + 4, "-->");
    } else if (At(text, i, "<![CDATA[")) {
      i = Past(text, i + 9, "]]>");
    } else if (At(text, i, "<?")) {
      i = Past(text, i + 2, "?>");
    } else if (has_doctype != nullptr && At(text, i, "<!DOCTYPE")) {
      *has_doctype = true;
      i = Past_Doctype(text, i);
    } else if (i + 1 < text.size() && Is_Name_Start(static_cast<unsigned char>(text[i + 1]))) {
      std::size_t end = npos;
      if (Tag_Attributes(text, i, end) > kMax_Attributes) return false;
      const bool empty_element = end != npos && text[end - 2] == '/';
      if (!empty_element && ++depth > kMax_Depth && has_doctype != nullptr) return false;
      i = end;
    } else if (At(text, i, "</")) {
      if (depth > 0) --depth;
      i += 2;
    } else {
      ++i;
    }
  }
  return true;
}

}  // namespace

Markup_Scan Scan_Document(std::string_view text) {
  Markup_Scan result{true, false};
  result.within_limits = Scan(text, &result.has_doctype);
  // Any declaration the scan did not meet (inside what it took for a comment) still
  // counts: the parser decides what it is.
  if (text.find("<!DOCTYPE") != npos) result.has_doctype = true;
  return result;
}

bool Content_Attributes_Within_Limit(std::string_view content) { return Scan(content, nullptr); }

}  // namespace morvek::detail
