// Selecting the first node in document order. XPath evaluation of "//A/B" builds the whole
// node-set and orders it; the readers only want its first node, which one walk in
// document order finds, stopping there.

#include <libxml/xpath.h>
#include "xml/libxml2_functions.hpp"

#include <cstring>
#include <string>
#include <vector>

#include "morvek/error.hpp"
#include "xml/xml_tree.hpp"

namespace morvek::detail {

namespace {

void Ignore_Error(void*, xmlErrorPtr) {}

bool Is_Name_Char(char c, bool first) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') return true;
  return !first && ((c >= '0' && c <= '9') || c == '-' || c == '.');
}

// The names of a path "//N1/N2/.../Nk" made of plain ASCII names (no prefix, axis,
// predicate or blank), or an empty list for any other expression.
std::vector<std::string> Simple_Steps(std::string_view xpath) {
  std::vector<std::string> steps;
  if (xpath.substr(0, 2) != "//") return steps;
  std::size_t i = 2;
  while (true) {
    const std::size_t start = i;
    while (i < xpath.size() && Is_Name_Char(xpath[i], i == start)) ++i;
    if (i == start) return {};
    steps.emplace_back(xpath.substr(start, i - start));
    if (i == xpath.size()) return steps;
    if (xpath[i] != '/') return {};
    ++i;
  }
}

// An element whose name test `name` matches: that local name and no namespace.
bool Is_Element_Named(xmlNodePtr node, const std::string& name) {
  return node != nullptr && node->type == XML_ELEMENT_NODE && node->ns == nullptr &&
         std::strcmp(reinterpret_cast<const char*>(node->name), name.c_str()) == 0;
}

// True when `node` is selected by "//steps[0]/.../steps[k-1]": it is the last step's
// element and its ancestors are the earlier steps' elements, nearest first.
bool Ends_Path(xmlNodePtr node, const std::vector<std::string>& steps) {
  for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
    if (!Is_Element_Named(node, *step)) return false;
    node = node->parent;
  }
  return true;
}

// Elements in document order (the descendants of the document, as "//" reads them:
// neither the document type declaration nor entity contents are descended into).
xmlNodePtr First_In_Document_Order(xmlDocPtr doc, const std::vector<std::string>& steps) {
  auto* const top = reinterpret_cast<xmlNodePtr>(doc);
  xmlNodePtr node = doc->children;
  while (node != nullptr) {
    if (node->type == XML_ELEMENT_NODE) {
      if (Ends_Path(node, steps)) return node;
      if (node->children != nullptr) {
        node = node->children;
        continue;
      }
    }
    while (node->next == nullptr) {
      node = node->parent;
      if (node == nullptr || node == top) return nullptr;
    }
    node = node->next;
  }
  return nullptr;
}

}  // namespace

xmlNodePtr Select_First_By_XPath(const Xml_Tree& tree, xmlNodePtr context_node,
                                 std::string_view xpath) {
  const std::string expression(xpath);
  xmlXPathContextPtr context = Libxml2().xmlXPathNewContext(tree.doc);
  if (context == nullptr) Raise(error_number::Invalid_Procedure_Call);
  context->error = Ignore_Error;
  context->node = context_node;
  xmlXPathObjectPtr result = Libxml2().xmlXPathEvalExpression(
      reinterpret_cast<const xmlChar*>(expression.c_str()), context);
  Libxml2().xmlXPathFreeContext(context);
  if (result == nullptr || result->type != XPATH_NODESET) {
    Libxml2().xmlXPathFreeObject(result);
    Raise(error_number::Invalid_Procedure_Call);
  }
  xmlNodePtr first = nullptr;
  if (xmlNodeSetPtr nodes = result->nodesetval; nodes != nullptr) {
    for (int i = 0; i < nodes->nodeNr; ++i) {
      xmlNodePtr node = nodes->nodeTab[i];
      // Namespace nodes in a node-set are copies that die with the result: skip them.
      if (node->type == XML_NAMESPACE_DECL) continue;
      if (first == nullptr || Libxml2().xmlXPathCmpNodes(node, first) > 0) first = node;
    }
  }
  Libxml2().xmlXPathFreeObject(result);
  return first;
}

xmlNodePtr Select_First(const Xml_Tree& tree, xmlNodePtr context_node, std::string_view xpath) {
  const std::vector<std::string> steps = Simple_Steps(xpath);
  if (steps.empty()) return Select_First_By_XPath(tree, context_node, xpath);
  // An absolute path: the context node plays no part.
  return First_In_Document_Order(tree.doc, steps);
}

}  // namespace morvek::detail
