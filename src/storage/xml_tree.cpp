// Parsing and XPath selection over libxml2. Every error report goes to a per-context
// handler that drops it, so nothing reaches stderr and no global handler is touched.
// Parsing never loads an external DTD or entity (no DTDLOAD, no NOENT, NONET, and a SAX
// table whose external-subset and entity-resolution hooks do nothing).

#include "storage/xml_tree.hpp"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xpath.h>

#include <climits>
#include <mutex>
#include <unordered_map>

#include "morvek/error.hpp"

namespace morvek::detail {

namespace {

void Ignore_Error(void*, xmlErrorPtr) {}

void Ignore_External_Subset(void*, const xmlChar*, const xmlChar*, const xmlChar*) {}

xmlParserInputPtr Resolve_Nothing(void*, const xmlChar*, const xmlChar*) { return nullptr; }

void Initialize_Library_Once() {
  static std::once_flag once;
  std::call_once(once, [] { xmlInitParser(); });
}

// Counts the characters that entity references add to the text below a node, each
// entity's expansion measured once (so the count costs no expansion). Counting stops soon
// after the limit is passed.
class Entity_Text_Counter {
 public:
  // Characters added by the references among `first` and its siblings and their subtrees.
  std::size_t Added(xmlNodePtr first) {
    std::size_t total = 0;
    for (xmlNodePtr n = first; n != nullptr && total <= kMax_Entity_Text; n = n->next) {
      if (n->type == XML_ENTITY_REF_NODE)
        total += Entity_Size(n);
      else if (n->type == XML_ELEMENT_NODE)
        total += Added(n->children);
    }
    return total;
  }

 private:
  // All text of `first` and its siblings, references expanded.
  std::size_t Full(xmlNodePtr first) {
    std::size_t total = 0;
    for (xmlNodePtr n = first; n != nullptr && total <= kMax_Entity_Text; n = n->next) {
      if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE)
        total += static_cast<std::size_t>(xmlStrlen(n->content));
      else if (n->type == XML_ENTITY_REF_NODE)
        total += Entity_Size(n);
      else if (n->type == XML_ELEMENT_NODE)
        total += Full(n->children);
    }
    return total;
  }
  std::size_t Entity_Size(xmlNodePtr reference) {
    auto* entity = reinterpret_cast<xmlEntityPtr>(reference->children);
    if (entity == nullptr || entity->etype != XML_INTERNAL_GENERAL_ENTITY) return 0;
    auto known = sizes_.find(entity);
    if (known != sizes_.end()) return known->second;
    const std::size_t size = Full(entity->children);
    sizes_.emplace(entity, size);
    return size;
  }
  std::unordered_map<xmlEntityPtr, std::size_t> sizes_;
};

void Append_Text(xmlNodePtr node, std::string& out) {
  switch (node->type) {
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
      if (node->content != nullptr) out += reinterpret_cast<const char*>(node->content);
      return;
    case XML_ENTITY_REF_NODE: {
      auto* entity = reinterpret_cast<xmlEntityPtr>(node->children);
      if (entity != nullptr && entity->etype == XML_INTERNAL_GENERAL_ENTITY)
        for (xmlNodePtr n = entity->children; n != nullptr; n = n->next) Append_Text(n, out);
      return;  // external entities are never loaded: they add nothing
    }
    case XML_ELEMENT_NODE:
    case XML_DOCUMENT_NODE:
    case XML_ATTRIBUTE_NODE:
    case XML_DOCUMENT_FRAG_NODE:
      for (xmlNodePtr n = node->children; n != nullptr; n = n->next) Append_Text(n, out);
      return;
    default:
      return;  // comments and processing instructions are not element text
  }
}

}  // namespace

Xml_Tree::~Xml_Tree() { xmlFreeDoc(doc); }

std::shared_ptr<Xml_Tree> Parse_Xml(std::string_view text) {
  if (text.size() > static_cast<std::size_t>(INT_MAX)) return nullptr;
  Initialize_Library_Once();
  xmlParserCtxtPtr context = xmlNewParserCtxt();
  if (context == nullptr) return nullptr;
  context->sax->serror = Ignore_Error;
  context->sax->externalSubset = Ignore_External_Subset;
  context->sax->resolveEntity = Resolve_Nothing;
  constexpr int kOptions =
      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_IGNORE_ENC;
  xmlDocPtr doc = xmlCtxtReadMemory(context, text.data(), static_cast<int>(text.size()), nullptr,
                                    "UTF-8", kOptions);
  const bool well_formed = context->wellFormed != 0;
  xmlFreeParserCtxt(context);
  if (doc == nullptr) return nullptr;
  auto tree = std::make_shared<Xml_Tree>(doc);
  if (!well_formed || xmlDocGetRootElement(doc) == nullptr) return nullptr;
  if (Entity_Text_Counter().Added(doc->children) > kMax_Entity_Text) return nullptr;
  return tree;
}

xmlNodePtr Select_First(const Xml_Tree& tree, xmlNodePtr context_node, std::string_view xpath) {
  const std::string expression(xpath);
  xmlXPathContextPtr context = xmlXPathNewContext(tree.doc);
  if (context == nullptr) Raise(error_number::Invalid_Procedure_Call);
  context->error = Ignore_Error;
  context->node = context_node;
  xmlXPathObjectPtr result =
      xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expression.c_str()), context);
  xmlXPathFreeContext(context);
  if (result == nullptr || result->type != XPATH_NODESET) {
    xmlXPathFreeObject(result);
    Raise(error_number::Invalid_Procedure_Call);
  }
  xmlNodePtr first = nullptr;
  if (xmlNodeSetPtr nodes = result->nodesetval; nodes != nullptr) {
    for (int i = 0; i < nodes->nodeNr; ++i) {
      xmlNodePtr node = nodes->nodeTab[i];
      // Namespace nodes in a node-set are copies that die with the result: skip them.
      if (node->type == XML_NAMESPACE_DECL) continue;
      if (first == nullptr || xmlXPathCmpNodes(node, first) > 0) first = node;
    }
  }
  xmlXPathFreeObject(result);
  return first;
}

std::string Node_Text(xmlNodePtr node) {
  std::string out;
  if (node != nullptr) Append_Text(node, out);
  return out;
}

std::string Node_Name(xmlNodePtr node) {
  switch (node->type) {
    case XML_TEXT_NODE:
      return "#text";
    case XML_CDATA_SECTION_NODE:
      return "#cdata-section";
    case XML_COMMENT_NODE:
      return "#comment";
    case XML_DOCUMENT_NODE:
      return "#document";
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE: {
      std::string name;
      if (node->ns != nullptr && node->ns->prefix != nullptr)
        name.append(reinterpret_cast<const char*>(node->ns->prefix)).append(":");
      return name.append(reinterpret_cast<const char*>(node->name));
    }
    default:
      return node->name != nullptr ? reinterpret_cast<const char*>(node->name) : "";
  }
}

}  // namespace morvek::detail
