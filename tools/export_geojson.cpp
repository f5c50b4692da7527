// GeoJSON (RFC 7946): one Point feature per event, one feature per line; [lon, lat] or,
// with a known altitude, [lon, lat, alt].

#include <cmath>

#include "export_formats.hpp"
#include "morvek/text.hpp"
#include "value_text.hpp"

namespace morvek::tool {
namespace {

// JSON has no NaN or infinity: such a value is null.
void Append_Number(std::string& out, float value) {
  if (std::isfinite(value)) {
    Append_Float(out, value);
  } else {
    out += "null";
  }
}

}  // namespace

void Write_Geojson(Event_Source& events, Output_File& out) {
  out.Write("{\"type\":\"FeatureCollection\",\"features\":[\n");
  bool first = true;
  std::string feature;
  events.Each_Row(Row_Order::Identifier, [&](const Event_Row& row) {
    if (!Has_Position(row)) return;
    feature = first ? "" : ",\n";
    first = false;
    // Positions are [longitude, latitude], as RFC 7946 orders them.
    feature += "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\",\"coordinates\":[";
    feature += Coordinate_Text(row.longitude, row.fix.longitude);
    feature += ',';
    feature += Coordinate_Text(row.latitude, row.fix.latitude);
    // A complete fix's altitude (metres above mean sea level) as the third coordinate.
    if (row.fix.extras.altitude) {
      feature += ',';
      Append_Double(feature, *row.fix.extras.altitude);
    }
    feature += "]},\"properties\":{\"id\":" + std::to_string(row.id) +
               ",\"name\":" + Json_Quoted(row.name) + ",\"observer\":" + Json_Quoted(row.observer) +
               ",\"event_type\":" + std::to_string(row.type) +
               ",\"event_type_name\":" + Json_Quoted(row.type_name) +
               ",\"notes\":" + Json_Quoted(row.notes) +
               ",\"time\":" + Json_Quoted(Iso_Time(row.gmt)) + ",\"speed\":";
    Append_Number(feature, row.speed);
    feature += ",\"direction\":";
    Append_Number(feature, row.direction);
    feature += row.locked ? ",\"locked\":true}}" : ",\"locked\":false}}";
    out.Write(feature);
  });
  out.Write("\n]}\n");
}

}  // namespace morvek::tool
