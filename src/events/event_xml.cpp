// Geocoded_Event as the XML element GEOCODED_EVENT, with its reading's GPS_READING
// nested, and loading an event back from such an element.

#include <optional>
#include <string>

#include "morvek/error.hpp"
#include "morvek/geocoded_event.hpp"
#include "morvek/xml_document.hpp"
#include "storage/stored_columns.hpp"
#include "xml/xml_text.hpp"

namespace morvek {
namespace {

void Append_Element(std::string& out, const char* tag, const std::string& text) {
  out += '<';
  out += tag;
  out += '>';
  out += text;
  out += "</";
  out += tag;
  out += '>';
}

Xml_Document& Document_Of(const Object_Ref& tree) {
  if (tree.Is_Nothing()) Raise(error_number::Object_Not_Set);
  auto document = tree.As<Xml_Document>();
  if (!document) Raise(error_number::Type_Mismatch);
  return *document;
}

}  // namespace

std::string Geocoded_Event::XML() const {
  if (!gps_) Raise(error_number::Object_Not_Set);
  std::string out = "<GEOCODED_EVENT>";
  Append_Element(out, "ID", std::to_string(id_));
  Append_Element(out, "NAME", detail::Xml_Escape(name_));
  Append_Element(out, "EVENT_TYPE", std::to_string(event_type_));
  Append_Element(out, "OBSERVER", detail::Xml_Escape(observer_));
  Append_Element(out, "NOTES", detail::Xml_Escape(notes_));
  out += gps_->XML();
  out += "</GEOCODED_EVENT>";
  return out;
}

Variant Geocoded_Event::Load_From_XML(const std::string& xml) {
  auto document = Xml_Document::Create();
  if (!document->Load_XML(xml)) return Variant(false);
  bool loaded = Load_from_XMLDOM(Object_Ref(document)).To_Boolean();
  return Variant(static_cast<std::int16_t>(loaded ? -1 : 0));
}

Variant Geocoded_Event::Load_from_XMLDOM(const Object_Ref& tree) {
  Xml_Document& document = Document_Of(tree);
  document.Set_Property("SelectionLanguage", "XPath");
  if (!document.Select_Single_Text("//GEOCODED_EVENT")) return Variant(false);

  // Each field goes through its setter as soon as it is read, so a conversion failure
  // leaves the earlier fields loaded and the later ones (and the reading) as they were.
  detail::Columns_Of<Geocoded_Event>::Map().Read_XML(*this, document, "GEOCODED_EVENT");

  if (document.Select_Single_Text("//GEOCODED_EVENT/GPS_READING")) {
    // A new reading object: whoever else holds the previous one keeps it unchanged. The
    // reading finds its own fields through its own paths in the whole document.
    gps_ = GPS_Reading::Create();
    gps_->Load_from_XMLDOM(tree);
  }
  changed_ = true;
  return Variant(true);
}

}  // namespace morvek
