#include "map_palette.hpp"

#include <algorithm>
#include <numeric>

namespace morvek::tool {
namespace {

// Dark and mid tones that read as lines on white; no red, orange or yellow, which the
// event types use.
const char* const Observer_Palette[] = {"#1f77b4", "#2ca02c", "#9467bd", "#8c564b",
                                        "#17becf", "#e377c2", "#393b79", "#637939",
                                        "#7f7f7f", "#00796b", "#5254a3", "#3b7a57"};
// Warm and neutral fills, each with four shapes: 24 styles.
const char* const Type_Fills[] = {"#d62728", "#ff7f0e", "#f2c500", "#111111", "#ffffff", "#a50026"};
constexpr Marker_Shape Shapes[] = {Marker_Shape::Circle, Marker_Shape::Square,
                                   Marker_Shape::Triangle, Marker_Shape::Diamond};
constexpr std::size_t Type_Style_Count = std::size(Type_Fills) * std::size(Shapes);

// Slot of each name in a palette of `size` slots: its hash, or the next free slot when
// an earlier name (in name order) holds it; once every slot is taken, slots repeat.
std::vector<std::size_t> Slots(const std::vector<std::string>& names, std::size_t size) {
  std::vector<std::size_t> order(names.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return names[a] < names[b]; });
  std::vector<std::size_t> slots(names.size());
  std::vector<bool> taken(size, false);
  std::size_t used = 0;
  for (std::size_t i : order) {
    std::size_t slot = Name_Hash(names[i]) % size;
    if (used < size)
      while (taken[slot]) slot = (slot + 1) % size;
    if (!taken[slot]) ++used;
    taken[slot] = true;
    if (used == size) {
      // A full palette starts again, so later names still spread over it.
      std::fill(taken.begin(), taken.end(), false);
      used = 0;
    }
    slots[i] = slot;
  }
  return slots;
}

}  // namespace

const char* Shape_Name(Marker_Shape shape) {
  switch (shape) {
    case Marker_Shape::Square:
      return "square";
    case Marker_Shape::Triangle:
      return "triangle";
    case Marker_Shape::Diamond:
      return "diamond";
    case Marker_Shape::Circle:
      break;
  }
  return "circle";
}

std::uint32_t Name_Hash(std::string_view name) {
  std::uint32_t hash = 2166136261u;
  for (unsigned char c : name) {
    hash ^= c;
    hash *= 16777619u;
  }
  return hash;
}

std::vector<std::string> Observer_Colours(const std::vector<std::string>& observers) {
  std::vector<std::string> colours;
  for (std::size_t slot : Slots(observers, std::size(Observer_Palette)))
    colours.emplace_back(Observer_Palette[slot]);
  return colours;
}

std::vector<Type_Style> Type_Styles(const std::vector<std::string>& types) {
  std::vector<Type_Style> styles;
  for (std::size_t slot : Slots(types, Type_Style_Count))
    styles.push_back(
        {Type_Fills[slot % std::size(Type_Fills)], Shapes[slot / std::size(Type_Fills)]});
  return styles;
}

}  // namespace morvek::tool
