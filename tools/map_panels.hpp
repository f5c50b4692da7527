#pragma once
// The panels of a map picture. Points far apart (tracks on two continents) would shrink
// to dots on one map, so groups of points separated by wide gaps each get an inset of
// their own, with its own scale; points that fit one map well stay on one panel.

#include <vector>

#include "event_selection.hpp"

namespace morvek::tool {

struct Map_Panel {
  std::vector<const Event_Row*> points;  // the points of the panel, in the input order
};

// At most this many insets; more separate groups stay on one panel.
inline constexpr std::size_t Most_Panels = 6;

// One panel of all `points`, or one per group when some group of real extent would be
// smaller than `least_pixels` on a single map `map_pixels` wide. Groups are points
// joined through neighbours closer than a thirtieth of the whole extent. Panels come
// west to east. No points: no panels.
std::vector<Map_Panel> Map_Panels(const std::vector<const Event_Row*>& points, double map_pixels,
                                  double least_pixels);

}  // namespace morvek::tool
