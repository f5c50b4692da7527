// GPX 1.1 (https://www.topografix.com/GPX/1/1/): waypoints and tracks.

#include "export_formats.hpp"
#include "morvek/text.hpp"
#include "spool_file.hpp"
#include "value_text.hpp"

namespace morvek::tool {
namespace {

// <trkpt lat="..." lon="..."> and the like: the element's start tag, appended to `out`.
void Append_Start(std::string& out, const char* tag, const Event_Row& row) {
  out += '<';
  out += tag;
  out += " lat=\"";
  Append_Float(out, row.latitude);
  out += "\" lon=\"";
  Append_Float(out, row.longitude);
  out += "\">";
}

// <tag>text</tag>, or nothing for empty text (GPX leaves absent values out). `plain` text
// (a time the command wrote) needs no escaping.
void Append_Element(std::string& out, const char* tag, const std::string& text,
                    bool plain = false) {
  if (text.empty()) return;
  out += '<';
  out += tag;
  out += '>';
  out += plain ? text : Xml_Text(text, Xml_Quotes::Escaped);
  out += "</";
  out += tag;
  out += '>';
}

}  // namespace

void Write_Gpx(Event_Source& events, Output_File& out) {
  out.Write(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<gpx version=\"1.1\" creator=\"morvek\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n");
  // One pass, track by track: each event is written as a waypoint at once and as a point
  // of its observer's track into the spool, which follows the waypoints as GPX orders them.
  Spool_File tracks;
  std::string observer, time, waypoint, point;
  bool in_track = false;
  events.Each_Row(Row_Order::Track, [&](const Event_Row& row) {
    if (!Has_Position(row)) return;
    time.clear();
    Append_Iso_Time(time, row.gmt);
    // The schema's order of a waypoint's children: time, name, cmt, desc, src, link, sym,
    // type.
    waypoint.clear();
    Append_Start(waypoint, "wpt", row);
    Append_Element(waypoint, "time", time, true);
    Append_Element(waypoint, "name", row.name);
    Append_Element(waypoint, "desc", row.notes);
    Append_Element(waypoint, "src", row.observer);
    Append_Element(waypoint, "type", row.type_name);
    waypoint += "</wpt>\n";
    out.Write(waypoint);
    point.clear();
    if (!in_track || row.observer != observer) {
      if (in_track) point += "</trkseg></trk>\n";
      point += "<trk>";
      Append_Element(point, "name", row.observer);
      point += "<trkseg>\n";
      observer = row.observer;
      in_track = true;
    }
    Append_Start(point, "trkpt", row);
    Append_Element(point, "time", time, true);
    point += "</trkpt>\n";
    tracks.Write(point);
  });
  if (in_track) tracks.Write("</trkseg></trk>\n");
  tracks.Copy_To(out);
  out.Write("</gpx>\n");
}

}  // namespace morvek::tool
