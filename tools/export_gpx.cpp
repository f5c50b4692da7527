// GPX 1.1 (https://www.topografix.com/GPX/1/1/): waypoints and tracks; a complete fix's
// altitude, fix type, satellites and dilutions where the reading has them.

#include <optional>

#include "export_formats.hpp"
#include "morvek/text.hpp"
#include "spool_file.hpp"
#include "value_text.hpp"

namespace morvek::tool {
namespace {

// A coordinate: the exact degrees of a complete fix, else the reading's Single.
void Append_Coordinate(std::string& out, float single, const std::optional<double>& exact) {
  if (exact && static_cast<double>(static_cast<float>(*exact)) != *exact) {
    Append_Double(out, *exact);
  } else {
    Append_Float(out, single);
  }
}

// <trkpt lat="..." lon="..."> and the like: the element's start tag, appended to `out`.
void Append_Start(std::string& out, const char* tag, const Event_Row& row) {
  out += '<';
  out += tag;
  out += " lat=\"";
  Append_Coordinate(out, row.latitude, row.fix.latitude);
  out += "\" lon=\"";
  Append_Coordinate(out, row.longitude, row.fix.longitude);
  out += "\">";
}

// <tag>text</tag>, or nothing for empty text (GPX leaves absent values out). `plain` text
// (a time or a word the command wrote) needs no escaping.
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

void Append_Number(std::string& out, const char* tag, const std::optional<double>& value) {
  if (!value) return;
  out += '<';
  out += tag;
  out += '>';
  Append_Double(out, *value);
  out += "</";
  out += tag;
  out += '>';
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

// fix, sat, hdop, vdop, pdop: the schema's order after the waypoint's type.
void Append_Quality(std::string& out, const Fix_Extras& x) {
  Append_Element(out, "fix", Fix_Type(x), true);
  if (x.satellites_used) Append_Element(out, "sat", std::to_string(*x.satellites_used), true);
  Append_Number(out, "hdop", x.hdop);
  Append_Number(out, "vdop", x.vdop);
  Append_Number(out, "pdop", x.pdop);
}

// A track point: <trkpt ...>, its altitude, time and fix quality.
void Append_Track_Point(std::string& out, const Event_Row& row, const std::string& time) {
  Append_Start(out, "trkpt", row);
  Append_Number(out, "ele", row.fix.extras.altitude);
  Append_Element(out, "time", time, true);
  Append_Quality(out, row.fix.extras);
  out += "</trkpt>\n";
}

void Append_Track_Start(std::string& out, const std::string& observer) {
  out += "<trk>";
  Append_Element(out, "name", observer);
  out += "<trkseg>\n";
}

}  // namespace

void Write_Gpx(Event_Source& events, Output_File& out) {
  out.Write(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<gpx version=\"1.1\" creator=\"morvek\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n");
  // The waypoints, by identifier. While the events with a position are all of one observer
  // and come in time order (the import of a log), the same pass spools their track, which
  // follows the waypoints as GPX orders them; else a second pass reads the events track by
  // track.
  Spool_File track;
  std::string observer, time, text;
  bool one_track = true, started = false;
  double last_time = 0;
  events.Each_Row(Row_Order::Identifier, [&](const Event_Row& row) {
    if (!Has_Position(row)) return;
    const Fix_Extras& x = row.fix.extras;
    time.clear();
    Append_Iso_Time(time, row.gmt);
    // The schema's order of a waypoint's children: ele, time, name, cmt, desc, src, link,
    // sym, type, fix, sat, hdop, vdop, pdop.
    text.clear();
    Append_Start(text, "wpt", row);
    Append_Number(text, "ele", x.altitude);
    Append_Element(text, "time", time, true);
    Append_Element(text, "name", row.name);
    Append_Element(text, "desc", row.notes);
    Append_Element(text, "src", row.observer);
    Append_Element(text, "type", row.type_name);
    Append_Quality(text, x);
    text += "</wpt>\n";
    out.Write(text);
    if (!one_track) return;
    if (started && (row.observer != observer || !(row.gmt >= last_time))) {
      one_track = false;
      track.Clear();
      return;
    }
    text.clear();
    if (!started) {
      Append_Track_Start(text, row.observer);
      observer = row.observer;
      started = true;
    }
    Append_Track_Point(text, row, time);
    track.Write(text);
    last_time = row.gmt;
  });
  if (one_track) {
    if (started) track.Write("</trkseg></trk>\n");
    track.Copy_To(out);
  } else {
    bool in_track = false;
    events.Each_Row(Row_Order::Track, [&](const Event_Row& row) {
      if (!Has_Position(row)) return;
      text.clear();
      if (!in_track || row.observer != observer) {
        if (in_track) text += "</trkseg></trk>\n";
        Append_Track_Start(text, row.observer);
        observer = row.observer;
        in_track = true;
      }
      time.clear();
      Append_Iso_Time(time, row.gmt);
      Append_Track_Point(text, row, time);
      out.Write(text);
    });
    if (in_track) out.Write("</trkseg></trk>\n");
  }
  out.Write("</gpx>\n");
}

}  // namespace morvek::tool
