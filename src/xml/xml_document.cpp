// Xml_Document: the typed API and the by-name members of a parsed document.
#include "morvek/xml_document.hpp"
#include "xml/libxml2_functions.hpp"

#include "common/class_registration.hpp"
#include "common/member_table.hpp"
#include "common/names.hpp"
#include "morvek/error.hpp"
#include "xml/xml_node.hpp"
#include "xml/xml_tree.hpp"

namespace morvek {

namespace {

const detail::Class_Registration<Xml_Document> registration("Morvek.XML_Document");

}  // namespace

// make_shared must be able to reach the constructor, so that takes a Private_Tag argument. A new
// document has no tree until Load_XML succeeds.
std::shared_ptr<Xml_Document> Xml_Document::Create() {
  return std::make_shared<Xml_Document>(Private_Tag{});
}

Xml_Document::Xml_Document(Private_Tag) {}

Xml_Document::~Xml_Document() = default;

bool Xml_Document::Load_XML(std::string_view text) {
  // The old tree is let go even when the new text does not parse, so a False result leaves the
  // document empty. Node objects made from the old tree still share it and keep working.
  tree_ = detail::Parse_Xml(text);
  return tree_ != nullptr;
}

// Nothing is stored: the call only checks that the name and the value are ones it accepts,
// ignoring case.
void Xml_Document::Set_Property(std::string_view name, const Variant& value) {
  if (!detail::Equal_Ignoring_Case(name, "SelectionLanguage"))
    Raise(error_number::Invalid_Procedure_Call);
  const std::string language = value.To_String();
  // Selections always use XPath; the older pattern language is a subset of it for the
  // paths the library uses.
  if (!detail::Equal_Ignoring_Case(language, "XPath") &&
      !detail::Equal_Ignoring_Case(language, "XSLPattern"))
    Raise(error_number::Invalid_Procedure_Call);
}

// A tree exists only for well-formed text, and well-formed XML has exactly one root element, so
// testing the pointer is enough.
bool Xml_Document::Has_Root() const { return tree_ != nullptr; }

std::optional<std::string> Xml_Document::Select_Single_Text(std::string_view xpath) const {
  if (tree_ == nullptr) Raise(error_number::Object_Not_Set);
  // Relative paths start at the root element here, but at the document node in selectSingleNode
  // below. With <a><b/></a>, "b" finds the element here, while selectSingleNode needs "a/b"; "//b"
  // finds it in both.
  xmlNodePtr root = detail::Libxml2().xmlDocGetRootElement(tree_->doc);
  xmlNodePtr found = detail::Select_First(*tree_, root, xpath);
  // No match gives nullopt, which keeps it apart from a node that was found but has empty text.
  if (found == nullptr) return std::nullopt;
  return detail::Node_Text(found);
}

const Member_Table<Xml_Document>& Xml_Document::Members() {
  using D = Xml_Document;
  // Built on the first call and shared by all documents, so the lambdas must reach a document
  // through self and capture nothing.
  static const auto table = [] {
    Member_Table<D> t;
    t.Method(
        "loadXML", [](D& self, const std::string& text) { return self.Load_XML(text); },
        {"bstrXML"},
        "Parses the text into the document; False when it is not well-formed (no external "
        "entity or DTD is read)");
    t.Method(
        "setProperty",
        [](D& self, const std::string& name, const Variant& value) {
          self.Set_Property(name, value);
        },
        {"name", {"value", "Variant"}},
        "\"SelectionLanguage\" with \"XPath\" (or \"XSLPattern\"); 5 for anything else");
    t.Property(
        "documentElement",
        [](const D& self) {
          if (self.tree_ == nullptr) return Object_Ref();
          return detail::Xml_Node::Wrap(self.tree_,
                                        detail::Libxml2().xmlDocGetRootElement(self.tree_->doc));
        },
        "The root element (text, nodeName, selectSingleNode), or Nothing");
    // The query is taken as a Variant so that its conversion to text can wait until after the test
    // for an empty document.
    t.Method(
        "selectSingleNode",
        [](D& self, const Variant& query) {
          // An empty document answers Nothing before the path is looked at.
          if (self.tree_ == nullptr) return Object_Ref();
          const std::string path = query.To_String();
          // xmlDoc begins with the same fields as xmlNode, so libxml2 accepts a document pointer
          // as a context node.
          auto* document_node = reinterpret_cast<xmlNodePtr>(self.tree_->doc);
          return detail::Xml_Node::Wrap(self.tree_,
                                        detail::Select_First(*self.tree_, document_node, path));
        },
        {{"queryString", "String"}},
        "The first node the XPath selects, or Nothing (5 for a bad path)");
    return t;
  }();
  return table;
}

Variant Xml_Document::Invoke(std::string_view member, Invoke_Kind kind, Args& args) {
  return Members().Invoke(*this, member, kind, args);
}

const Member_List& Xml_Document::Describe() const { return Members().Describe(); }

}  // namespace morvek
