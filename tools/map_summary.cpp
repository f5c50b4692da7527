#include "map_summary.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>
#include <unordered_set>

#include "morvek/geodesy.hpp"

namespace morvek::tool {
namespace {

constexpr double Pi = 3.14159265358979323846;
// The first tolerance: this fraction of the extent seen so far, under half a pixel of
// the 760-pixel map.
constexpr double Tolerances_Across = 2000;
// A track keeps one point per cell of this many tolerances (about three pixels), so its
// dots keep their spacing; and one marker per event type and cell.
constexpr double Cell_Tolerances = 8;

struct Point {
  double x = 0, y = 0;  // degrees: east (scaled to the grid's latitude) and north
};

// Keeps, track by track, the points that draw each track within `tolerance` of the
// whole: where it turns (every point left out lies within the tolerance of the line
// between the points kept around it: the sleeve of directions that passes all of them
// is narrowed point by point), the first point in each cell, and each track's first and
// last point. A tolerance of 0 keeps every point.
class Thinner {
 public:
  // Keeps rows into `kept` from its start: over rows it holds already, when those are what
  // it is offered (it never keeps more than it was offered), else at its end.
  Thinner(double tolerance, double x_scale, std::vector<Event_Row>& kept)
      : tolerance_(tolerance), cell_(tolerance * Cell_Tolerances), x_scale_(x_scale), kept_(kept) {}

  // How many rows it kept; `kept` holds them first.
  std::size_t Kept() const noexcept { return count_; }

  // The next row with a position, in track order.
  void Offer(const Event_Row& row) {
    if (tolerance_ == 0) {
      Put(row);
      return;
    }
    if (!in_track_ || row.observer != observer_) {
      Finish();
      in_track_ = true;
      observer_ = row.observer;
      ++track_;
      New_Cell(row);
      Keep(row);
      return;
    }
    if (!Passes(Project(row))) {  // the line must turn at the point before this one
      Keep(pending_);
      Passes(Project(row));
    }
    if (New_Cell(row)) {
      Keep(row);
    } else {
      pending_ = row;
      has_pending_ = true;
    }
  }

  // Keeps the last point of the current track.
  void Finish() {
    if (has_pending_) Keep(pending_);
  }

 private:
  Point Project(const Event_Row& row) const { return {row.longitude * x_scale_, row.latitude}; }

  // True (and the sleeve narrowed) when the line from the last point kept through `p`
  // passes every point left out since.
  bool Passes(const Point& p) {
    const double dx = p.x - last_.x, dy = p.y - last_.y;
    const double distance = std::hypot(dx, dy);
    if (distance <= tolerance_) return true;
    const double direction = std::atan2(dy, dx);
    const double width = std::asin(tolerance_ / distance);
    if (!sleeve_) {
      sleeve_ = true;
      reference_ = direction;
      low_ = -width;
      high_ = width;
      return true;
    }
    const double relative = std::remainder(direction - reference_, 2 * Pi);
    if (relative < low_ || relative > high_) return false;
    low_ = std::max(low_, relative - width);
    high_ = std::min(high_, relative + width);
    return true;
  }

  // True the first time the track (or for a marker, its type) meets the row's cell.
  bool New_Cell(const Event_Row& row) {
    const Point p = Project(row);
    const std::int32_t kind = Is_Track_Point(row) ? INT32_MIN : row.type;
    const auto key =
        std::make_tuple(track_, kind, static_cast<std::int64_t>(std::floor(p.x / cell_)),
                        static_cast<std::int64_t>(std::floor(p.y / cell_)));
    return cells_.insert(key).second;
  }

  void Put(const Event_Row& row) {
    if (count_ < kept_.size()) {
      kept_[count_] = row;
    } else {
      kept_.push_back(row);
    }
    ++count_;
  }

  void Keep(const Event_Row& row) {
    Put(row);
    last_ = Project(row);
    sleeve_ = false;
    has_pending_ = false;
  }

  struct Key_Hash {
    std::size_t operator()(
        const std::tuple<std::size_t, std::int32_t, std::int64_t, std::int64_t>& k) const noexcept {
      std::size_t h = std::get<0>(k);
      for (std::uint64_t v :
           {static_cast<std::uint64_t>(std::get<1>(k)), static_cast<std::uint64_t>(std::get<2>(k)),
            static_cast<std::uint64_t>(std::get<3>(k))})
        h = (h ^ v) * 0x100000001B3ull;
      return h;
    }
  };

  double tolerance_, cell_, x_scale_;
  std::vector<Event_Row>& kept_;
  std::size_t count_ = 0;
  bool in_track_ = false;
  std::string observer_;
  std::size_t track_ = 0;
  Point last_;                                 // the track's last point kept
  bool sleeve_ = false;                        // a sleeve of directions from last_ is open
  double reference_ = 0, low_ = 0, high_ = 0;  // its directions, relative to reference_
  Event_Row pending_;                          // the point after last_ that a turn would keep
  bool has_pending_ = false;
  std::unordered_set<std::tuple<std::size_t, std::int32_t, std::int64_t, std::int64_t>, Key_Hash>
      cells_;
};

struct Extent {
  double low_y = HUGE_VAL, high_y = -HUGE_VAL, low_x = HUGE_VAL, high_x = -HUGE_VAL;
  void Add(const Event_Row& row, double x_scale) {
    low_y = std::min(low_y, static_cast<double>(row.latitude));
    high_y = std::max(high_y, static_cast<double>(row.latitude));
    low_x = std::min(low_x, row.longitude * x_scale);
    high_x = std::max(high_x, row.longitude * x_scale);
  }
  double Size() const { return std::max({high_y - low_y, high_x - low_x, 1e-6}); }
};

}  // namespace

Map_Summary Summarize_For_Map(Event_Source& events, std::size_t limit) {
  limit = std::max<std::size_t>(limit, 16);
  Map_Summary map;
  map.rows.reserve(limit + 2);  // an offer keeps at most two rows
  double x_scale = 1, tolerance = 0;
  Extent extent;
  auto thinner = std::make_unique<Thinner>(0, 1, map.rows);
  Event_Row previous;  // the track's row before this one
  Map_Track_Total* total = nullptr;
  std::map<std::string, std::int32_t> first_ids;  // each track's least event identifier

  events.Each_Row(Row_Order::Track, [&](const Event_Row& row) {
    if (!Has_Position(row)) return;
    if (total == nullptr || row.observer != previous.observer) {
      total = &map.tracks[row.observer];
      if (map.positioned == 0) x_scale = std::cos(row.latitude * Pi / 180);
    } else {
      total->miles += geodesy::Great_Circle_Miles(previous.latitude, previous.longitude,
                                                  row.latitude, row.longitude);
    }
    ++total->events;
    ++map.positioned;
    auto [first_id, added] = first_ids.emplace(row.observer, row.id);
    if (!added) first_id->second = std::min(first_id->second, row.id);
    if (Is_Track_Point(row)) {
      ++map.track_points;
    } else {
      ++map.type_counts[Type_Label(row)];
    }
    extent.Add(row, x_scale);
    previous = row;
    thinner->Offer(row);
    if (map.rows.size() <= limit) return;
    // Too many rows: what is kept again, under a coarser tolerance, and the rest under it.
    map.thinned = true;
    tolerance = tolerance == 0 ? extent.Size() / Tolerances_Across : tolerance;
    do {
      tolerance *= 2;
      thinner->Finish();  // its point in waiting goes along
      thinner = std::make_unique<Thinner>(tolerance, x_scale, map.rows);
      for (std::size_t i = 0; i < map.rows.size(); ++i) thinner->Offer(map.rows[i]);
      map.rows.resize(thinner->Kept());
    } while (map.rows.size() > limit * 3 / 4);
  });
  thinner->Finish();
  // The tracks in the order of their first event, as a map of rows in memory has them.
  std::stable_sort(map.rows.begin(), map.rows.end(), [&](const Event_Row& a, const Event_Row& b) {
    return first_ids[a.observer] < first_ids[b.observer];
  });
  return map;
}

}  // namespace morvek::tool
