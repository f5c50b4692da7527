// GPX 1.1 (https://www.topografix.com/GPX/1/1/): waypoints and tracks.

#include "export_formats.hpp"
#include "morvek/text.hpp"
#include "track_geometry.hpp"
#include "value_text.hpp"

namespace morvek::tool {
namespace {

// lat="..." lon="..." of an element.
std::string Position_Attributes(const Event_Row& row) {
  return "lat=\"" + Float_Text(row.latitude) + "\" lon=\"" + Float_Text(row.longitude) + "\"";
}

// <tag>text</tag>, or nothing for empty text (GPX leaves absent values out).
std::string Element(const char* tag, const std::string& text) {
  if (text.empty()) return "";
  return std::string("<") + tag + ">" + Xml_Text(text, Xml_Quotes::Escaped) + "</" + tag + ">";
}

}  // namespace

void Write_Gpx(const std::vector<Event_Row>& rows, Output_File& out) {
  out.Write(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<gpx version=\"1.1\" creator=\"morvek\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n");
  // The schema's order of a waypoint's children: time, name, cmt, desc, src, link, sym, type.
  for (const Event_Row& row : rows) {
    if (!Has_Position(row)) continue;
    out.Write("<wpt " + Position_Attributes(row) + ">" + Element("time", Iso_Time(row.gmt)) +
              Element("name", row.name) + Element("desc", row.notes) +
              Element("src", row.observer) + Element("type", row.type_name) + "</wpt>\n");
  }
  for (const Track& track : Tracks_Of(rows)) {
    out.Write("<trk>" + Element("name", track.observer) + "<trkseg>\n");
    for (const Event_Row* point : track.points)
      out.Write("<trkpt " + Position_Attributes(*point) + ">" +
                Element("time", Iso_Time(point->gmt)) + "</trkpt>\n");
    out.Write("</trkseg></trk>\n");
  }
  out.Write("</gpx>\n");
}

}  // namespace morvek::tool
