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

// Characters that internal entity references may add to a document's text in total; a
// document beyond it is refused like a malformed one, so that no read can blow up memory.
inline constexpr std::size_t kMax_Entity_Text = 8u << 20;

// Strict, offline parse of UTF-8 text: the tree, or null when the text is not well-formed
// (or its entities would expand past kMax_Entity_Text). Nothing is written to stderr.
std::shared_ptr<Xml_Tree> Parse_Xml(std::string_view text);

// The first node in document order that `xpath` selects from `context`, or null.
// Raises Invalid procedure call (5) when the expression is invalid or yields no node-set.
xmlNodePtr Select_First(const Xml_Tree& tree, xmlNodePtr context, std::string_view xpath);

// All text below the node in document order, internal entities expanded.
std::string Node_Text(xmlNodePtr node);

// The DOM name: the element or attribute name (with its prefix), "#text", "#comment",
// "#cdata-section", "#document", or a processing instruction's target.
std::string Node_Name(xmlNodePtr node);

}  // namespace morvek::detail
