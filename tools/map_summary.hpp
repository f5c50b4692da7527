#pragma once
// What the SVG map of `export` draws of the selected events, taken in one pass track by
// track. While at most Exact_Map_Events events have a position, all of them; beyond that
// a thinned set that draws the same picture at the map's scale: each track's first and
// last point and the points that enter a new cell of a fine grid, one marker per event
// type and cell, the grid made coarser whenever the set outgrows the limit. So a map of a
// million events holds tens of thousands of rows, not a million. The legend's figures
// (events and miles per observer, events per type) are counted over every event.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "event_selection.hpp"
#include "event_source.hpp"

namespace morvek::tool {

inline constexpr std::size_t Exact_Map_Events = 20000;

struct Map_Track_Total {
  std::size_t events = 0;
  double miles = 0;  // along the track, as Track_Miles measures it
};

struct Map_Summary {
  // With a position; each observer's together, by time, the observers in the order of
  // their first event.
  std::vector<Event_Row> rows;
  bool thinned = false;                            // rows holds fewer events than the selection has
  std::size_t positioned = 0;                      // events with a position in the selection
  std::map<std::string, Map_Track_Total> tracks;   // by observer
  std::map<std::string, std::size_t> type_counts;  // marker types by name (not track points)
  std::size_t track_points = 0;
};

// Reads the events once in track order. `limit` (at least 16) bounds the rows kept.
Map_Summary Summarize_For_Map(Event_Source& events, std::size_t limit = Exact_Map_Events);

}  // namespace morvek::tool
