#pragma once
// What the map page shows, as plain values: the tracks (one per observer, fixes in time
// order), the event types and markers, region outlines and map tiles. `view` writes it
// into a file, `serve` into each page it sends.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "event_selection.hpp"
#include "event_source.hpp"
#include "map_palette.hpp"

namespace morvek::tool {

struct Page_Type {
  std::string name;
  bool track_point = false;  // drawn as the track, not as markers
  Type_Style style{"#777777", Marker_Shape::Circle};
};

struct Page_Marker {
  std::size_t fix = 0;   // index into the fix columns
  std::size_t type = 0;  // index into types
  std::string name;      // "" when the event's name is only its time
};

// An outline: rings of longitude, latitude pairs (degrees); closed for polygons.
struct Page_Region {
  std::string name;
  bool closed = true;
  std::vector<std::vector<double>> rings;
};

// Tiles of a local archive ("z/x/y" in XYZ numbering, the tile's bytes).
struct Page_Tiles {
  std::string mime;  // "image/png", "image/jpeg", "image/webp"
  int min_zoom = 0, max_zoom = 0;
  std::vector<std::pair<std::string, std::string>> tiles;
};

// The stream a live page listens to, and the last event the page already holds.
struct Page_Live {
  std::string events_path;
  std::int64_t after = 0;
};

struct Page_Track {
  std::string observer;
  std::string colour;
  std::size_t first = 0, count = 0;  // its fixes in the columns
};

struct Page_Data {
  std::string title;
  std::vector<Page_Track> tracks;
  // The fixes of all tracks, track after track: UTC seconds since 1970, degrees, knots,
  // metres (NaN where unknown).
  std::vector<double> time;
  std::vector<float> latitude, longitude, speed, altitude;
  bool has_altitude = false;
  std::vector<Page_Type> types;
  std::vector<Page_Marker> markers;
  std::vector<Page_Region> regions;
  std::optional<Page_Tiles> tiles;
  std::optional<Page_Live> live;
};

// UTC seconds since 1970-01-01 of a date serial.
double Unix_Seconds(double serial);

// The page of selected events: a track per observer (events with a map position, by
// time), and a marker for each event that is not a track point.
Page_Data Page_From_Events(const std::vector<Event_Row>& rows, std::string title);
// The same from a source read once, track by track: only the page's own columns are held
// (about 24 bytes a fix), not the events.
Page_Data Page_From_Source(Event_Source& events, std::string title);

// A page made fix by fix: each observer's events together, in time order.
class Page_Builder {
 public:
  explicit Page_Builder(std::string title);
  // An event (one without a map position is left out).
  void Add(const Event_Row& row);
  // The page, with its tracks' colours and its types' styles. Its tracks come in the
  // order of their first event (by identifier), and its types in the order their first
  // fix comes, whatever order the tracks were added in.
  Page_Data Finish();

 private:
  void Order_Tracks();

  Page_Data page_;
  std::map<std::string, std::size_t> type_index_;
  std::vector<std::int32_t> first_ids_;   // each track's least event identifier
  std::vector<std::uint16_t> fix_types_;  // each fix's index into page_.types
};

// The marker style of every type of `types` that is drawn as markers, the same as in
// the SVG export.
void Style_Types(std::vector<Page_Type>& types);

// One fix that arrived for a live page, as the JSON of its server-sent event.
std::string Live_Fix_Json(const Event_Row& row, const std::string& colour, const Page_Type& type);

}  // namespace morvek::tool
