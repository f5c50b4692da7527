// A reading as the XML element GPS_READING, and loading it back through a DOM document.
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "common/date_text.hpp"
#include "common/text_forms.hpp"
#include "morvek/error.hpp"
#include "morvek/gps_reading.hpp"
#include "morvek/time.hpp"
#include "morvek/xml_document.hpp"
#include "readings/reading_extras.hpp"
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

// A serial as ISO 8601 to the millisecond ("2019-03-12T10:51:53.400Z"), which Load reads
// back exactly: the GMT of a complete fix whose time has a fraction of a second.
std::string Iso_Milliseconds(double serial) {
  return Iso_8601_Text(serial, Iso_Precision::Milliseconds);
}

bool Whole_Second(double serial) {
  const double ms = (serial - std::floor(serial)) * 86400000.0;
  return std::llround(ms) % 1000 == 0;
}

// The text of a coordinate: the exact double when the reading keeps one.
std::string Coordinate_Text(float single, const std::optional<double>& exact) {
  return exact ? detail::Format_Double_Exact(*exact) : detail::Format_Single_Exact(single);
}

}  // namespace

std::string GPS_Reading::XML() const {
  std::string out;
  out.reserve(192);
  out += "<GPS_READING>";
  Append_Child(out, "ID", std::to_string(Id()));
  const bool complete = Is_Complete_Fix();
  Append_Child(
      out, "GMT",
      complete && !Whole_Second(gmt_) ? Iso_Milliseconds(gmt_) : detail::Format_Date(GMT()));
  // The shortest text that reads back as the same float (or double), so that XML
  // round-trips.
  Append_Child(out, "LATITUDE", Coordinate_Text(Latitude(), exact_latitude_));
  Append_Child(out, "LONGITUDE", Coordinate_Text(Longitude(), exact_longitude_));
  Append_Child(out, "SPEED", detail::Format_Single_Exact(Speed()));
  Append_Child(out, "DIRECTION", detail::Format_Single_Exact(Direction()));
  Append_Child(out, "LOCKED", detail::Format_Boolean(Locked()));
  // The complete fix's fields, each only when known.
  for (const detail::Extra_Field& field : detail::Extra_Fields) {
    if (!field.Known(extras_)) continue;
    const std::string tag(field.tag);
    Append_Child(out, tag.c_str(),
                 field.real ? detail::Format_Double_Exact(*(extras_.*field.real))
                            : std::to_string(*(extras_.*field.whole)));
  }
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
  if (document->Select_Single_Text("//GPS_READING")) {
    detail::Columns_Of<GPS_Reading>::Map().Read_XML(*this, *document, "GPS_READING");
    // The complete fix's fields that the element carries; the others stay as they are.
    Fix_Extras extras = extras_;
    bool any = false;
    for (const detail::Extra_Field& field : detail::Extra_Fields) {
      if (auto text = document->Select_Single_Text("//GPS_READING/" + std::string(field.tag))) {
        field.Assign(extras, Variant(*text));
        any = true;
      }
    }
    if (any) Set_Extras(extras);
  }
  Mark_Changed();
  return Variant(true);
}

}  // namespace morvek
