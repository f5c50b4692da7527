#pragma once
// The formats `export` writes the selected events in (the library's own event-set XML is
// written by the set itself). Each writes a complete document into `out`. Events without
// a map position (a reading never stored, a position out of range) are left out of the
// GPX, GeoJSON and SVG.

#include <string>
#include <vector>

#include "event_selection.hpp"
#include "morvek/text.hpp"
#include "output_file.hpp"

namespace morvek::tool {

// Writes the events in `format` (xml, gpx, geojson, csv or svg) to `path` ("-": standard
// output) as Output_File does, never onto the file `never` ("" for none); a file appears
// whole or not at all. `csv` says how CSV cells are written. True when the events went
// to standard output.
bool Export_Events(const Selected_Events& events, const std::string& format,
                   const std::string& path, Csv_Options csv = {}, const std::string& never = "");

// GPX 1.1: each event a waypoint (time, name, observer as its source, notes as its
// description, event type as its type); the events of each observer in time order as a
// track of one segment.
void Write_Gpx(const std::vector<Event_Row>& rows, Output_File& out);

// GeoJSON (RFC 7946): a FeatureCollection of Points ([longitude, latitude]) with the
// event's values as properties.
void Write_Geojson(const std::vector<Event_Row>& rows, Output_File& out);

// CSV with a header line: id, time, lat, lon, speed, direction, locked, observer,
// event_type, event_type_name, name, notes. Text cells as Csv_Cell writes them with `cells`
// (by default a cell a spreadsheet would run as a formula starts with "'").
void Write_Csv(const std::vector<Event_Row>& rows, Output_File& out, Csv_Options cells = {});

// An SVG picture of the tracks: north up, equirectangular at the mean latitude, a scale
// bar in statute miles, each event marked and labelled with its event type.
void Write_Svg(const std::vector<Event_Row>& rows, Output_File& out);

}  // namespace morvek::tool
