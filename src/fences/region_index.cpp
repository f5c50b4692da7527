// Region_Index: sort-tile-recursive packing and the box search.

#include "fences/region_index.hpp"

#include <algorithm>
#include <cmath>

namespace morvek::detail {
namespace {

// Packs bounding boxes into a static tree and finds those that meet a query box. Build fills
// leaves_, then stacks levels_ on them from the bottom up until one root remains; nodes refer to
// their children by position. Search descends from the root and skips subtrees whose box misses
// the query. Both split a box with west > east at 180 degrees, so the comparisons work on plain
// intervals.
constexpr std::size_t kFanout = 16;

// Touching edges count as meeting, so a query box shrunk to a point still finds a box it lies on
// the border of.
bool Meets(const Index_Box& a, const Index_Box& b) {
  return a.south <= b.north && a.north >= b.south && a.west <= b.east && a.east >= b.west;
}

Index_Box Union(const Index_Box& a, const Index_Box& b) {
  return {std::min(a.south, b.south), std::max(a.north, b.north), std::min(a.west, b.west),
          std::max(a.east, b.east)};
}

// Orders items into tiles: slices by longitude, then latitude within each slice.
template <class Item, class Box_Of>
void Tile(std::vector<Item>& items, Box_Of box_of) {
  // The sum of two opposite edges is twice the centre and sorts just as the centre would.
  auto lon = [&](const Item& i) { return box_of(i).west + box_of(i).east; };
  auto lat = [&](const Item& i) { return box_of(i).south + box_of(i).north; };
  std::sort(items.begin(), items.end(),
            [&](const Item& a, const Item& b) { return lon(a) < lon(b); });
  // For 100 items this gives 7 nodes, 3 slices and 48 items per slice, so the slices hold 48, 48
  // and 4. A multiple of kFanout keeps the runs of 16 that Build cuts from straddling two slices.
  const std::size_t nodes = (items.size() + kFanout - 1) / kFanout;
  const auto slices = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(nodes))));
  const std::size_t per_slice = slices * kFanout;
  for (std::size_t at = 0; at < items.size(); at += per_slice) {
    const auto end =
        items.begin() + static_cast<std::ptrdiff_t>(std::min(items.size(), at + per_slice));
    std::sort(items.begin() + static_cast<std::ptrdiff_t>(at), end,
              [&](const Item& a, const Item& b) { return lat(a) < lat(b); });
  }
}

}  // namespace

void Region_Index::Build(const std::vector<std::pair<Index_Box, std::uint32_t>>& boxes) {
  leaves_.clear();
  levels_.clear();
  for (const auto& [box, id] : boxes) {
    if (box.west <= box.east) {
      leaves_.push_back({box, id});
    } else {
      leaves_.push_back({{box.south, box.north, box.west, 180.0}, id});
      leaves_.push_back({{box.south, box.north, -180.0, box.east}, id});
    }
  }
  // An empty levels_ is what Search_Split tests for before it touches the root.
  if (leaves_.empty()) return;
  Tile(leaves_,
       [](const std::pair<Index_Box, std::uint32_t>& l) -> const Index_Box& { return l.first; });
  std::vector<Node> level;
  for (std::size_t at = 0; at < leaves_.size(); at += kFanout) {
    const std::size_t count = std::min(kFanout, leaves_.size() - at);
    Node n{leaves_[at].first, static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(count)};
    for (std::size_t i = at; i < at + count; ++i) n.box = Union(n.box, leaves_[i].first);
    level.push_back(n);
  }
  levels_.push_back(std::move(level));
  // With 1000 leaves the levels hold 63, 4 and 1 nodes.
  while (levels_.front().size() > 1) {
    std::vector<Node>& below = levels_.front();
    // Sorting moves whole nodes, whose first and count still point into the unmoved level beneath.
    // It must come before the grouping, because parents record positions in the sorted order.
    Tile(below, [](const Node& n) -> const Index_Box& { return n.box; });
    std::vector<Node> above;
    for (std::size_t at = 0; at < below.size(); at += kFanout) {
      const std::size_t count = std::min(kFanout, below.size() - at);
      Node n{below[at].box, static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(count)};
      for (std::size_t i = at; i < at + count; ++i) n.box = Union(n.box, below[i].box);
      above.push_back(n);
    }
    // Inserting at the front keeps the root at levels_[0] and a node's children one level further
    // on. It also invalidates the reference below, which the next pass takes afresh.
    levels_.insert(levels_.begin(), std::move(above));
  }
}

void Region_Index::Search(const Index_Box& query, std::vector<std::uint32_t>& out) const {
  if (query.west <= query.east) {
    Search_Split(query, out);
  } else {
    Search_Split({query.south, query.north, query.west, 180.0}, out);
    Search_Split({query.south, query.north, -180.0, query.east}, out);
  }
}

void Region_Index::Search_Split(const Index_Box& query, std::vector<std::uint32_t>& out) const {
  if (levels_.empty()) return;
  struct Visit {
    std::size_t level;
    std::uint32_t node;
  };
  Visit stack[256];  // 15 children left per level, 16 levels at most
  std::size_t depth = 0;
  stack[depth++] = {0, 0};
  while (depth > 0) {
    const Visit v = stack[--depth];
    const Node& n = levels_[v.level][v.node];
    if (!Meets(n.box, query)) continue;
    if (v.level + 1 == levels_.size()) {
      // A node's box is the union of its leaves and may meet the query where a leaf does not, so
      // leaves are tested one by one.
      for (std::uint32_t i = n.first; i < n.first + n.count; ++i)
        if (Meets(leaves_[i].first, query)) out.push_back(leaves_[i].second);
      continue;
    }
    for (std::uint32_t i = n.first; i < n.first + n.count; ++i) stack[depth++] = {v.level + 1, i};
  }
}

}  // namespace morvek::detail
