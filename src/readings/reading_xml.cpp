// A reading as the XML element GPS_READING, and loading it back through a DOM document.
#include <optional>
#include <string>

#include "common/text_forms.hpp"
#include "morvek/error.hpp"
#include "morvek/gps_reading.hpp"
#include "morvek/xml_document.hpp"
#include "storage/stored_columns.hpp"

namespace morvek {
namespace {

void Append_Child(std::string& out, const char* tag, const std::string& value) {
  out += '<';
  out += tag;
  out += '>';
  out += value;
  out += "</";
  out += tag;
  out += '>';
}

}  // namespace

std::string GPS_Reading::XML() const {
  std::string out;
  out.reserve(192);
  out += "<GPS_READING>";
  Append_Child(out, "ID", std::to_string(Id()));
  Append_Child(out, "GMT", detail::Format_Date(GMT()));
  // The shortest text that reads back as the same float, so that XML round-trips.
  Append_Child(out, "LATITUDE", detail::Format_Single_Exact(Latitude()));
  Append_Child(out, "LONGITUDE", detail::Format_Single_Exact(Longitude()));
  Append_Child(out, "SPEED", detail::Format_Single_Exact(Speed()));
  Append_Child(out, "DIRECTION", detail::Format_Single_Exact(Direction()));
  Append_Child(out, "LOCKED", detail::Format_Boolean(Locked()));
  out += "</GPS_READING>";
  return out;
}

Variant GPS_Reading::Load_From_XML(const std::string& xml) {
  const std::shared_ptr<Xml_Document> document = Xml_Document::Create();
  if (!document->Load_XML(xml)) return Variant(false);
  return Variant(Load_from_XMLDOM(Object_Ref(document)).To_Integer());
}

Variant GPS_Reading::Load_from_XMLDOM(const Object_Ref& tree) {
  if (tree.Is_Nothing()) Raise(error_number::Object_Not_Set);
  const std::shared_ptr<Xml_Document> document = tree.As<Xml_Document>();
  if (!document) Raise(error_number::Type_Mismatch);
  document->Set_Property("SelectionLanguage", "XPath");
  // Each path starts with "//": every field comes from the first matching element in
  // document order, wherever it is nested. The ID child is never read: the reading
  // keeps its own identifier. A text that does not convert stops the load there.
  if (document->Select_Single_Text("//GPS_READING"))
    detail::Columns_Of<GPS_Reading>::Map().Read_XML(*this, *document, "GPS_READING");
  Mark_Changed();
  return Variant(true);
}

}  // namespace morvek
