// Parsing over libxml2. Every error report goes to a per-context handler that drops it,
// so nothing reaches stderr and no global handler is touched. Parsing never loads an
// external DTD or entity (no DTDLOAD, no NOENT, NONET, and a SAX table whose
// external-subset and entity-resolution hooks do nothing).
//
// Every limit is the library's own and depends on what the document holds, never on how
// it is laid out: the size, the attributes of one element and the nesting depth (checked
// before parsing), what entities and declarations produce (checked while parsing, see
// Parse_Guard) and the text that entity references add (after parsing). The parser's own size
// limits (10,000,000 bytes for one text node, one lookahead and so on) would accept or refuse the
// same text depending on what follows it; they are lifted for documents without a document type
// declaration, which then stay within kMax_Xml_Text, and cannot be reached by one with a
// declaration, which stays within kMax_Xml_Text_With_Doctype. (Lifting them there would also lift
// the parser's guard against entities that expand exponentially in attribute values.)

#include "xml/xml_tree.hpp"
#include "xml/libxml2_functions.hpp"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xpath.h>

#include <mutex>
#include <unordered_map>

#include "xml/xml_markup_scan.hpp"
#include "xml/xml_parse_guard.hpp"

namespace morvek::detail {

namespace {

void Ignore_Error(void*, xmlErrorPtr) {}

void Ignore_External_Subset(void*, const xmlChar*, const xmlChar*, const xmlChar*) {}

xmlParserInputPtr Resolve_Nothing(void*, const xmlChar*, const xmlChar*) { return nullptr; }

void Initialize_Library_Once() {
  static std::once_flag once;
  std::call_once(once, [] { Libxml2().xmlInitParser(); });
}

// Counts the characters that entity references add to the text below a node, each
// entity's expansion measured once (so the count costs no expansion). Counting stops soon
// after the limit is passed.
class Entity_Text_Counter {
 public:
  // Characters added by the references among `first` and its siblings and their subtrees,
  // attribute values included (a reference there stays a reference until it is read).
  std::size_t Added(xmlNodePtr first) {
    std::size_t total = 0;
    for (xmlNodePtr n = first; n != nullptr && total <= kMax_Entity_Text; n = n->next) {
      if (n->type == XML_ENTITY_REF_NODE) {
        total += Entity_Size(n);
      } else if (n->type == XML_ELEMENT_NODE) {
        for (xmlAttrPtr a = n->properties; a != nullptr; a = a->next) total += Added(a->children);
        total += Added(n->children);
      }
    }
    return total;
  }

 private:
  // All text of `first` and its siblings, references expanded.
  std::size_t Full(xmlNodePtr first) {
    std::size_t total = 0;
    for (xmlNodePtr n = first; n != nullptr && total <= kMax_Entity_Text; n = n->next) {
      if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE)
        total += static_cast<std::size_t>(Libxml2().xmlStrlen(n->content));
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

Xml_Tree::~Xml_Tree() { Libxml2().xmlFreeDoc(doc); }

std::shared_ptr<Xml_Tree> Parse_Xml(std::string_view text) {
  if (text.size() > kMax_Xml_Text) return nullptr;
  const Markup_Scan scan = Scan_Document(text);
  if (!scan.within_limits) return nullptr;
  if (scan.has_doctype && text.size() > kMax_Xml_Text_With_Doctype) return nullptr;
  Initialize_Library_Once();
  xmlParserCtxtPtr context = Libxml2().xmlNewParserCtxt();
  if (context == nullptr) return nullptr;
  Parse_Guard guard(context);
  context->sax->serror = Ignore_Error;
  context->sax->externalSubset = Ignore_External_Subset;
  context->sax->resolveEntity = Resolve_Nothing;
  int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_IGNORE_ENC;
  if (!scan.has_doctype) options |= XML_PARSE_HUGE;
  xmlDocPtr doc = Libxml2().xmlCtxtReadMemory(context, text.data(), static_cast<int>(text.size()),
                                              nullptr, "UTF-8", options);
  const bool well_formed = context->wellFormed != 0 && !guard.Refused();
  Libxml2().xmlFreeParserCtxt(context);
  if (doc == nullptr) return nullptr;
  auto tree = std::make_shared<Xml_Tree>(doc);
  if (!well_formed || Libxml2().xmlDocGetRootElement(doc) == nullptr) return nullptr;
  if (Entity_Text_Counter().Added(doc->children) > kMax_Entity_Text) return nullptr;
  // Numbers the elements in document order, so that ordering two nodes costs nothing
  // (without it, each comparison walks the siblings between them).
  Libxml2().xmlXPathOrderDocElems(doc);
  return tree;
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
