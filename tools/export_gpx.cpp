// GPX 1.1 (https://www.topografix.com/GPX/1/1/): waypoints and tracks; a complete fix's
// altitude, fix type, satellites and dilutions where the reading has them.

#include <optional>

#include "export_formats.hpp"
#include "morvek/text.hpp"
#include "track_geometry.hpp"
#include "value_text.hpp"

namespace morvek::tool {
namespace {

// A coordinate: the exact degrees of a complete fix, else the reading's Single.
std::string Coordinate_Text(float single, const std::optional<double>& exact) {
  if (exact && static_cast<double>(static_cast<float>(*exact)) != *exact)
    return Double_Text(*exact);
  return Float_Text(single);
}

// lat="..." lon="..." of an element.
std::string Position_Attributes(const Event_Row& row) {
  return "lat=\"" + Coordinate_Text(row.latitude, row.fix.latitude) + "\" lon=\"" +
         Coordinate_Text(row.longitude, row.fix.longitude) + "\"";
}

// The GPX fix type: dgps and pps from the GGA quality, else the fix mode.
std::string Fix_Type(const Fix_Extras& x) {
  if (x.quality == 2) return "dgps";
  if (x.quality == 3) return "pps";
  if (x.mode == 3) return "3d";
  if (x.mode == 2) return "2d";
  if (x.mode == 1 || x.quality == 0) return "none";
  return "";
}

std::string Number_Element(const char* tag, const std::optional<double>& value) {
  return value ? std::string("<") + tag + ">" + Double_Text(*value) + "</" + tag + ">" : "";
}

// <tag>text</tag>, or nothing for empty text (GPX leaves absent values out).
std::string Element(const char* tag, const std::string& text) {
  if (text.empty()) return "";
  return std::string("<") + tag + ">" + Xml_Text(text, Xml_Quotes::Escaped) + "</" + tag + ">";
}

// fix, sat, hdop, vdop, pdop: the schema's order after the waypoint's type.
std::string Quality_Elements(const Fix_Extras& x) {
  std::string text = Element("fix", Fix_Type(x));
  if (x.satellites_used) text += "<sat>" + std::to_string(*x.satellites_used) + "</sat>";
  return text + Number_Element("hdop", x.hdop) + Number_Element("vdop", x.vdop) +
         Number_Element("pdop", x.pdop);
}

}  // namespace

void Write_Gpx(const std::vector<Event_Row>& rows, Output_File& out) {
  out.Write(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<gpx version=\"1.1\" creator=\"morvek\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n");
  // The schema's order of a waypoint's children: ele, time, name, cmt, desc, src, link,
  // sym, type, fix, sat, hdop, vdop, pdop.
  for (const Event_Row& row : rows) {
    if (!Has_Position(row)) continue;
    const Fix_Extras& x = row.fix.extras;
    out.Write("<wpt " + Position_Attributes(row) + ">" + Number_Element("ele", x.altitude) +
              Element("time", Iso_Time(row.gmt)) + Element("name", row.name) +
              Element("desc", row.notes) + Element("src", row.observer) +
              Element("type", row.type_name) + Quality_Elements(x) + "</wpt>\n");
  }
  for (const Track& track : Tracks_Of(rows)) {
    out.Write("<trk>" + Element("name", track.observer) + "<trkseg>\n");
    for (const Event_Row* point : track.points)
      out.Write("<trkpt " + Position_Attributes(*point) + ">" +
                Number_Element("ele", point->fix.extras.altitude) +
                Element("time", Iso_Time(point->gmt)) + Quality_Elements(point->fix.extras) +
                "</trkpt>\n");
    out.Write("</trkseg></trk>\n");
  }
  out.Write("</gpx>\n");
}

}  // namespace morvek::tool
