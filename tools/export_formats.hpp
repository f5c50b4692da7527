#pragma once
// The formats `export` writes the selected events in. Each writes a complete document
// into `out`, reading the events from `events` as it goes (by identifier, or track by
// track), so that memory does not grow with their number. Events without a map position
// (a reading never stored, a position out of range) are left out of the GPX, GeoJSON and
// SVG.

#include <string>
#include <vector>

#include "event_selection.hpp"
#include "event_source.hpp"
#include "map_summary.hpp"
#include "morvek/text.hpp"
#include "output_file.hpp"

namespace morvek::tool {

// Writes the events in `format` (xml, gpx, geojson, csv or svg) to `path` ("-": standard
// output) as Output_File does, never onto the file `never` ("" for none); a file appears
// whole or not at all. `csv` says how CSV cells are written. For svg, the summary the map
// was drawn from is put into `map` when given. True when the events went to standard
// output.
bool Export_Events(Event_Source& events, const std::string& format, const std::string& path,
                   Csv_Options csv = {}, const std::string& never = "", Map_Summary* map = nullptr);

// An XML document of the library's GEOCODED_EVENTSET element: each event's
// GEOCODED_EVENT, by identifier.
void Write_Xml(Event_Source& events, Output_File& out);

// GPX 1.1: each event a waypoint (time, name, observer as its source, notes as its
// description, event type as its type), and the events of each observer in time order as
// a track of one segment. Waypoints by identifier; tracks in one pass with them when the
// events are one observer's in time order, else read again track by track.
void Write_Gpx(Event_Source& events, Output_File& out);

// GeoJSON (RFC 7946): a FeatureCollection of Points ([longitude, latitude]) with the
// event's values as properties.
void Write_Geojson(Event_Source& events, Output_File& out);

// CSV with a header line: id, time, lat, lon, speed, direction, locked, observer,
// event_type, event_type_name, name, notes. Text cells as Csv_Cell writes them with `cells`
// (by default a cell a spreadsheet would run as a formula starts with "'").
void Write_Csv(Event_Source& events, Output_File& out, Csv_Options cells = {});

// An SVG picture of the tracks of `map` (Summarize_For_Map): north up, equirectangular,
// a scale bar in statute miles, insets for tracks far apart, markers by event type.
void Write_Svg(const Map_Summary& map, Output_File& out);

}  // namespace morvek::tool
