#pragma once
// Labels on a map picture: events at one spot share one place and one label (with a
// count), and labels are placed where they overlap no other label and stay inside their
// frame, or left out (the legend names every event type).

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "event_selection.hpp"

namespace morvek::tool {

struct Place {
  double x = 0, y = 0;                   // pixels, of the first event of the place
  std::vector<const Event_Row*> events;  // in the input order
};

// Events within `radius` pixels of a place's first event join that place.
std::vector<Place> Places_Of(
    const std::vector<const Event_Row*>& events,
    const std::function<std::pair<double, double>(const Event_Row&)>& pixel, double radius);

// "Waypoint ×30", "Sighting: Bell Tower", "Waypoint ×2, Hazard": the events of a place
// by type and name, the most frequent first; unnamed events that `quiet` picks (the track's
// own points) are left out. "" when nothing is left.
std::string Place_Label(const Place& place, const std::function<bool(const Event_Row&)>& quiet);

struct Box {
  double x = 0, y = 0, width = 0, height = 0;  // top left corner and size, pixels
  bool Overlaps(const Box& other) const;
};

// Width in pixels of `text` at `font_pixels` in a sans-serif face (an estimate).
double Text_Width(const std::string& text, double font_pixels);

class Label_Placer {
 public:
  explicit Label_Placer(Box frame) : frame_(frame) {}
  // Keeps labels off `box` (a marker, the furniture).
  void Block(const Box& box) { placed_.push_back(box); }
  // The box of a label of `width` x `height` next to the point (x, y): right of it,
  // left, above, below or at a corner, the first that is free and inside the frame;
  // nullopt when none is.
  std::optional<Box> Place(double x, double y, double width, double height);

 private:
  Box frame_;
  std::vector<Box> placed_;
};

}  // namespace morvek::tool
