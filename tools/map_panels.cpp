/*
 * Decides whether a picture needs one map or several. The points are sorted into a coarse grid,
 * touching cells are merged into groups, and the groups become panels only if a single map would
 * draw one of them too small. Otherwise all points come back as one panel.
 */
#include "map_panels.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "track_geometry.hpp"

namespace morvek::tool {
namespace {

// Degrees below which a group is one spot rather than a track (about 200 yards).
constexpr double Spot_Extent = 0.003;

struct Extent {
  double min_x = HUGE_VAL, max_x = -HUGE_VAL, min_y = HUGE_VAL, max_y = -HUGE_VAL;
  void Add(double x, double y) {
    min_x = std::min(min_x, x);
    max_x = std::max(max_x, x);
    min_y = std::min(min_y, y);
    max_y = std::max(max_y, y);
  }
  double Span() const { return std::max(max_x - min_x, max_y - min_y); }
};

// Groups of grid cells joined through their eight neighbours (a union-find over cells).
class Cell_Groups {
 public:
  // Each step points a cell at its grandparent, which shortens the path for later lookups.
  std::size_t Find(std::size_t i) {
    while (parent_[i] != i) i = parent_[i] = parent_[parent_[i]];
    return i;
  }
  std::size_t Add() {
    parent_.push_back(parent_.size());
    return parent_.size() - 1;
  }
  void Join(std::size_t a, std::size_t b) { parent_[Find(a)] = Find(b); }

 private:
  std::vector<std::size_t> parent_;
};

}  // namespace

std::vector<Map_Panel> Map_Panels(const std::vector<const Event_Row*>& points, double map_pixels,
                                  double least_pixels) {
  if (points.empty()) return {};
  Flat_Map map(points);
  Extent whole;
  for (const Event_Row* p : points) whole.Add(map.X(*p), map.Y(*p));
  std::vector<Map_Panel> one{Map_Panel{points}};
  double span = whole.Span();
  // With no extent there is nothing to split, and the scale further down divides by the span.
  if (!(span > 0)) return one;
  // A span of 60 degrees gives cells of 2; a span of 0.03 would give 0.001 and is raised to 0.003.
  double cell = std::max(span / 30, Spot_Extent);

  std::map<std::pair<long, long>, std::size_t> cells;
  Cell_Groups groups;
  std::vector<std::size_t> cell_of(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    auto key = std::make_pair(static_cast<long>(std::floor(map.X(*points[i]) / cell)),
                              static_cast<long>(std::floor(map.Y(*points[i]) / cell)));
    auto [at, added] = cells.emplace(key, 0);
    // Joining is needed only when a cell first appears: a neighbour that turns up later makes the
    // join from its own side.
    if (added) {
      at->second = groups.Add();
      for (long dx = -1; dx <= 1; ++dx)
        for (long dy = -1; dy <= 1; ++dy) {
          auto near = cells.find({key.first + dx, key.second + dy});
          if (near != cells.end() && near != at) groups.Join(near->second, at->second);
        }
    }
    cell_of[i] = at->second;
  }
  std::map<std::size_t, std::size_t> panel_of_group;
  std::vector<Map_Panel> panels;
  std::vector<Extent> extents;
  // A second pass, because a group's root is final only after the last join.
  for (std::size_t i = 0; i < points.size(); ++i) {
    auto [at, added] = panel_of_group.emplace(groups.Find(cell_of[i]), panels.size());
    if (added) {
      panels.emplace_back();
      extents.emplace_back();
    }
    panels[at->second].points.push_back(points[i]);
    extents[at->second].Add(map.X(*points[i]), map.Y(*points[i]));
  }
  if (panels.size() < 2 || panels.size() > Most_Panels) return one;
  double pixels_per_degree = map_pixels / span;
  bool squashed = false;
  // With 800 pixels over 100 degrees, a group 1 degree wide gets 8 pixels, so it forces a split if
  // least_pixels is 40. Single spots never do.
  for (const Extent& e : extents)
    squashed = squashed || (e.Span() > Spot_Extent && e.Span() * pixels_per_degree < least_pixels);
  if (!squashed) return one;
  std::vector<std::size_t> order(panels.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Indices are sorted rather than panels, since the extents are matched to panels by position.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return extents[a].min_x < extents[b].min_x;
  });
  std::vector<Map_Panel> sorted;
  for (std::size_t i : order) sorted.push_back(std::move(panels[i]));
  return sorted;
}

}  // namespace morvek::tool
