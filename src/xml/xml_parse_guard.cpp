// The parse guard's SAX hooks: each runs libxml2's own handler and then checks.

#include "xml/xml_parse_guard.hpp"
#include "xml/libxml2_functions.hpp"

#include <libxml/SAX2.h>
#include <libxml/parserInternals.h>

#include "xml/xml_markup_scan.hpp"

namespace morvek::detail {

namespace {

// The hooks depend on libxml2's default of passing the parser context itself as the SAX user data.
xmlParserCtxtPtr Context(void* user_data) { return static_cast<xmlParserCtxtPtr>(user_data); }

xmlEntityPtr Get_Entity(void* user_data, const xmlChar* name) {
  xmlEntityPtr entity = Libxml2().xmlSAX2GetEntity(user_data, name);
  Parse_Guard* guard = Parse_Guard::Of(user_data);
  if (guard == nullptr || !guard->Names_Within_Limit(user_data)) return entity;
  // Only internal general entities with content are scanned; predefined ones such as &amp; pass
  // through. insert().second is false for an entity already seen, so its text is scanned once
  // however often it is referenced.
  if (entity == nullptr || entity->etype != XML_INTERNAL_GENERAL_ENTITY ||
      entity->content == nullptr || !guard->checked_entities.insert(entity).second)
    return entity;
  if (!Content_Attributes_Within_Limit(reinterpret_cast<const char*>(entity->content))) {
    guard->Refuse(user_data);
    // Returning null withholds the entity, so the parser is not handed the replacement text that
    // was just refused.
    return nullptr;
  }
  return entity;
}

xmlEntityPtr Get_Parameter_Entity(void* user_data, const xmlChar* name) {
  xmlEntityPtr entity = Libxml2().xmlSAX2GetParameterEntity(user_data, name);
  if (Parse_Guard* guard = Parse_Guard::Of(user_data)) guard->Names_Within_Limit(user_data);
  return entity;
}

// The names of a tag are in the dictionary by the time this runs, so a text that keeps inventing
// names is stopped at the first element that ends up past the limit.
void Start_Element(void* user_data, const xmlChar* localname, const xmlChar* prefix,
                   const xmlChar* uri, int nb_namespaces, const xmlChar** namespaces,
                   int nb_attributes, int nb_defaulted, const xmlChar** attributes) {
  Libxml2().xmlSAX2StartElementNs(user_data, localname, prefix, uri, nb_namespaces, namespaces,
                                  nb_attributes, nb_defaulted, attributes);
  if (Parse_Guard* guard = Parse_Guard::Of(user_data)) guard->Names_Within_Limit(user_data);
}

void Processing_Instruction(void* user_data, const xmlChar* target, const xmlChar* data) {
  Libxml2().xmlSAX2ProcessingInstruction(user_data, target, data);
  if (Parse_Guard* guard = Parse_Guard::Of(user_data)) guard->Names_Within_Limit(user_data);
}

void Entity_Decl(void* user_data, const xmlChar* name, int type, const xmlChar* public_id,
                 const xmlChar* system_id, xmlChar* content) {
  Libxml2().xmlSAX2EntityDecl(user_data, name, type, public_id, system_id, content);
  if (Parse_Guard* guard = Parse_Guard::Of(user_data)) guard->Names_Within_Limit(user_data);
}

void Element_Decl(void* user_data, const xmlChar* name, int type, xmlElementContentPtr content) {
  Libxml2().xmlSAX2ElementDecl(user_data, name, type, content);
  if (Parse_Guard* guard = Parse_Guard::Of(user_data)) guard->Names_Within_Limit(user_data);
}

void Attribute_Decl(void* user_data, const xmlChar* element, const xmlChar* name, int type, int def,
                    const xmlChar* default_value, xmlEnumerationPtr tree) {
  Libxml2().xmlSAX2AttributeDecl(user_data, element, name, type, def, default_value, tree);
  Parse_Guard* guard = Parse_Guard::Of(user_data);
  if (guard == nullptr || !guard->Names_Within_Limit(user_data)) return;
  // Counts are kept per element name for the whole parse, so separate declarations for one element
  // add up: 200 attributes in one and 57 in another make 257, which is over 256 and stops the
  // parser.
  const std::string key = element != nullptr ? reinterpret_cast<const char*>(element) : "";
  if (++guard->declared_attributes[key] > kMax_Attributes) guard->Refuse(user_data);
}

}  // namespace

// Must run after the context is created and before it parses. The context keeps this object's
// address, from which Of finds the guard again. SAX entries not replaced here keep the handlers
// they had.
Parse_Guard::Parse_Guard(xmlParserCtxtPtr context) {
  context->_private = this;
  xmlSAXHandlerPtr sax = context->sax;
  sax->getEntity = Get_Entity;
  sax->getParameterEntity = Get_Parameter_Entity;
  sax->startElementNs = Start_Element;
  sax->processingInstruction = Processing_Instruction;
  sax->entityDecl = Entity_Decl;
  sax->elementDecl = Element_Decl;
  sax->attributeDecl = Attribute_Decl;
}

Parse_Guard* Parse_Guard::Of(void* user_data) {
  xmlParserCtxtPtr context = Context(user_data);
  return context != nullptr ? static_cast<Parse_Guard*>(context->_private) : nullptr;
}

// The flag outlasts the stopped parser: it makes later name checks return false at once, and lets
// Refused() tell a refusal from text that is simply malformed.
void Parse_Guard::Refuse(void* user_data) {
  refused_ = true;
  Libxml2().xmlStopParser(Context(user_data));
}

bool Parse_Guard::Names_Within_Limit(void* user_data) {
  if (refused_) return false;
  xmlParserCtxtPtr context = Context(user_data);
  // xmlDictSize answers -1 for a null dictionary, which would become a huge std::size_t and look
  // over the limit, so null is tested first. Exactly 65536 names still pass; 65537 are refused.
  if (context->dict == nullptr ||
      static_cast<std::size_t>(Libxml2().xmlDictSize(context->dict)) <= kMax_Names)
    return true;
  Refuse(user_data);
  return false;
}

}  // namespace morvek::detail
