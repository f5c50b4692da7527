#pragma once
// A static R-tree over the latitude/longitude boxes of the regions a monitor watches,
// packed by sort-tile-recursive: sixteen boxes to a node, built once after the set of
// regions changes, then only searched. A box that crosses the antimeridian is entered as
// its two halves. Workload: one search per fix, a rebuild per change of the region set.

#include <cstdint>
#include <vector>

namespace morvek::detail {

struct Index_Box {
  double south, north, west, east;  // degrees; west <= east (halves already split)
};

class Region_Index {
 public:
  // Replaces the contents: region `id` covers `box` (west > east: across 180 degrees).
  void Build(const std::vector<std::pair<Index_Box, std::uint32_t>>& boxes);
  // Appends to `out` every id whose box meets the query box (either order of west and
  // east, as in Build); an id may appear twice (once per half).
  void Search(const Index_Box& query, std::vector<std::uint32_t>& out) const;

 private:
  struct Node {
    Index_Box box;
    std::uint32_t first, count;  // children in the next level (or leaves at the last)
  };
  void Search_Split(const Index_Box& query, std::vector<std::uint32_t>& out) const;

  std::vector<std::pair<Index_Box, std::uint32_t>> leaves_;
  std::vector<std::vector<Node>> levels_;  // levels_[0] is the root level
};

}  // namespace morvek::detail
