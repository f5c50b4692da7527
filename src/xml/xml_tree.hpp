#pragma once
// The parsed tree behind Xml_Document and its nodes. A tree owns its libxml2 document;
// nodes and documents share it, so a node stays valid while anything holds its tree.

#include <libxml/tree.h>

#include <memory>
#include <string>
#include <string_view>

namespace morvek::detail {

struct Xml_Tree {
  explicit Xml_Tree(xmlDocPtr document) : doc(document) {}
  ~Xml_Tree();
  Xml_Tree(const Xml_Tree&) = delete;
  Xml_Tree& operator=(const Xml_Tree&) = delete;

  xmlDocPtr doc;
};

// The longest text parsed (16 MiB), and the longest with a document type declaration
// (8 MiB); longer text is refused like a malformed one, whatever it holds.
inline constexpr std::size_t kMax_Xml_Text = 16u << 20;
inline constexpr std::size_t kMax_Xml_Text_With_Doctype = 8u << 20;

// Characters that internal entity references may add to a document's text in total; a
// document beyond it is refused like a malformed one, so that no read can blow up memory.
inline constexpr std::size_t kMax_Entity_Text = 8u << 20;

// Strict, offline parse of UTF-8 text: the tree, or null when the text is not well-formed
// or passes a limit (kMax_Xml_Text, kMax_Xml_Text_With_Doctype, kMax_Attributes in one
// element, kMax_Depth, kMax_Entity_Text). Nothing is written to stderr. Costs time in proportion to
// the text.
std::shared_ptr<Xml_Tree> Parse_Xml(std::string_view text);

// The first node in document order that `xpath` selects from `context`, or null.
// Raises Invalid procedure call (5) when the expression is invalid or yields no node-set.
// The paths the readers use ("//NAME", "//NAME/CHILD", ...) are answered by one walk in
// document order that stops at the first match; others go to the XPath engine.
xmlNodePtr Select_First(const Xml_Tree& tree, xmlNodePtr context, std::string_view xpath);

// The same selection always through the XPath engine (the reference for the walk).
xmlNodePtr Select_First_By_XPath(const Xml_Tree& tree, xmlNodePtr context, std::string_view xpath);

// All text below the node in document order, internal entities expanded.
std::string Node_Text(xmlNodePtr node);

// The DOM name: the element or attribute name (with its prefix), "#text", "#comment",
// "#cdata-section", "#document", or a processing instruction's target.
std::string Node_Name(xmlNodePtr node);

}  // namespace morvek::detail
