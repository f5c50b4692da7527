/*
 * Goes from events to placed labels in steps: events are gathered into places by pixel distance,
 * each place's events are condensed into one text, the text's width is estimated, and a placer
 * looks for a free box beside the point. The placer remembers each box it hands out or is told to
 * block, so the order of calls decides which labels get the room.
 */
#include "map_labels.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "value_text.hpp"

namespace morvek::tool {
namespace {

// Labels longer than this many characters end in "…".
constexpr std::size_t Longest_Label = 60;

// Counts the bytes that start a UTF-8 character: continuation bytes have the form 10xxxxxx and are
// skipped, so "é" (two bytes) counts as one.
std::size_t Code_Points(const std::string& text) {
  std::size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

// The first `n` code points of `text`.
std::string Cut(const std::string& text, std::size_t n) {
  std::size_t seen = 0, i = 0;
  for (; i < text.size(); ++i) {
    // Stops at the first byte of character n + 1, so a multi-byte character is never split; a
    // shorter text comes back whole.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && seen++ == n) break;
  }
  return text.substr(0, i);
}

}  // namespace

std::vector<Place> Places_Of(
    const std::vector<const Event_Row*>& events,
    const std::function<std::pair<double, double>(const Event_Row&)>& pixel, double radius) {
  std::vector<Place> places;
  std::map<std::pair<long, long>, std::vector<std::size_t>> grid;  // cell -> places
  for (const Event_Row* e : events) {
    auto [x, y] = pixel(*e);
    // Cells are as wide as the radius, so a place within reach lies in this cell or one of its
    // eight neighbours. Rounding down matters left of zero: with radius 10, x = -5 belongs to cell
    // -1, while a plain cast would give 0. The radius must be above zero.
    long cx = static_cast<long>(std::floor(x / radius)),
         cy = static_cast<long>(std::floor(y / radius));
    Place* joined = nullptr;
    // The first place found within the radius wins, even when another is nearer.
    for (long dx = -1; dx <= 1 && joined == nullptr; ++dx)
      for (long dy = -1; dy <= 1 && joined == nullptr; ++dy) {
        auto cell = grid.find({cx + dx, cy + dy});
        if (cell == grid.end()) continue;
        for (std::size_t i : cell->second)
          if (std::hypot(places[i].x - x, places[i].y - y) <= radius) {
            joined = &places[i];
            break;
          }
      }
    if (joined == nullptr) {
      grid[{cx, cy}].push_back(places.size());
      places.push_back(Place{x, y, {}});
      joined = &places.back();
    }
    joined->events.push_back(e);
  }
  return places;
}

std::string Place_Label(const Place& place, const std::function<bool(const Event_Row&)>& quiet) {
  // (type, name) in order of first occurrence, with their counts.
  std::vector<std::pair<std::string, std::size_t>> entries;
  for (const Event_Row* e : place.events) {
    // A name that merely repeats the event's time counts as no name.
    bool named = !e->name.empty() && e->name != Iso_Time(e->gmt);
    if (quiet(*e) && !named) continue;
    std::string type = Type_Label(*e);
    std::string entry = named ? type + ": " + e->name : type;
    auto at = std::find_if(entries.begin(), entries.end(),
                           [&](const auto& known) { return known.first == entry; });
    if (at == entries.end())
      entries.emplace_back(entry, 1);
    else
      ++at->second;
  }
  // The stable sort leaves entries of equal count in order of first occurrence.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  std::string label;
  for (const auto& [entry, count] : entries) {
    if (!label.empty()) label += ", ";
    label += entry;
    if (count > 1) label += " \u00d7" + std::to_string(count);
  }
  // A label of 61 characters is cut to 59 plus the ellipsis, 60 in all.
  if (Code_Points(label) > Longest_Label) label = Cut(label, Longest_Label - 1) + "\u2026";
  return label;
}

bool Box::Overlaps(const Box& o) const {
  // The comparisons are strict, so boxes that only share an edge do not overlap.
  return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height;
}

double Text_Width(const std::string& text, double font_pixels) {
  return static_cast<double>(Code_Points(text)) * font_pixels * 0.58;
}

std::optional<Box> Label_Placer::Place(double x, double y, double width, double height) {
  const double gap = 7;
  // Above and below, the label slides along to stay inside the frame.
  double centred = std::clamp(x - width / 2, frame_.x, frame_.x + frame_.width - width);
  const Box candidates[] = {{x + gap, y - height / 2, width, height},
                            {x - gap - width, y - height / 2, width, height},
                            {centred, y - gap - height, width, height},
                            {centred, y + gap, width, height},
                            {x + gap, y - gap - height, width, height},
                            {x + gap, y + gap, width, height},
                            {x - gap - width, y - gap - height, width, height},
                            {x - gap - width, y + gap, width, height}};
  for (const Box& box : candidates) {
    if (box.x < frame_.x || box.y < frame_.y || box.x + box.width > frame_.x + frame_.width ||
        box.y + box.height > frame_.y + frame_.height)
      continue;
    if (std::any_of(placed_.begin(), placed_.end(),
                    [&](const Box& other) { return box.Overlaps(other); }))
      continue;
    // The box is recorded at once, so later labels keep off it.
    placed_.push_back(box);
    return box;
  }
  return std::nullopt;
}

}  // namespace morvek::tool
