// Geofence_Monitor: regions, settings, and the decision of each fix against the regions
// near its step.

#include "morvek/geofence_monitor.hpp"

#include <GeographicLib/Geodesic.hpp>
#include <algorithm>
#include <cmath>

#include "common/date_text.hpp"
#include "fences/monitor_state.hpp"
#include "geodesy/wgs84.hpp"
#include "morvek/error.hpp"
#include "morvek/geofence_region.hpp"
#include "morvek/gps.hpp"

namespace morvek {
namespace {

using detail::Lat_Lon;
using Note = Geofence_Monitor::State::Note;
using Region_Track = Geofence_Monitor::State::Region_Track;

// Written as a negated comparison so that NaN, which fails every comparison, is refused along with
// negative values. Infinity is caught by the second test; zero is allowed.
double Setting(double value) {
  if (!(value >= 0) || !std::isfinite(value)) Raise(error_number::Invalid_Procedure_Call);
  return value;
}

// Rank of an event kind among events of the same time and region.
int Rank(Geofence_Event_Kind kind) {
  // At equal times an enter comes before a dwell and a dwell before an exit, so a stay that begins
  // and ends at one instant is still reported in a sensible order.
  return kind == Geofence_Enter ? 0 : kind == Geofence_Dwell ? 1 : 2;
}

// The geodesic from the previous fix to this one, for positions along it.
struct Step {
  const Geofence_Fix* from = nullptr;
  const Geofence_Fix* to = nullptr;
  double azimuth = 0, metres = 0;
  // Time is taken as linear along the step: with fixes at times 10 and 12, fraction 0.25 gives
  // 10.5 and a point a quarter of the way along the geodesic. Needs `from` to be set.
  Note At(double fraction) const {
    Note n{from->gmt + fraction * (to->gmt - from->gmt), 0, 0};
    double unused = 0;
    detail::Wgs84().Direct(from->latitude, from->longitude, azimuth, fraction * metres, n.latitude,
                           n.longitude, unused);
    return n;
  }
};

}  // namespace

const char* Geofence_Event_Name(Geofence_Event_Kind kind) noexcept {
  switch (kind) {
    case Geofence_Enter:
      return "enter";
    case Geofence_Exit:
      return "exit";
    case Geofence_Dwell:
      return "dwell";
  }
  return "";
}

// Boxes carry positions in `watched`, while streams refer to regions by serial; position_of links
// the two. Removing a region shifts the positions after it, so both must be rebuilt before the
// next search.
void Geofence_Monitor::State::Reindex() {
  std::vector<std::pair<detail::Index_Box, std::uint32_t>> boxes;
  boxes.reserve(watched.size());
  position_of.clear();
  for (std::size_t i = 0; i < watched.size(); ++i) {
    position_of[watched[i].serial] = i;
    // An empty shape has no extent to index, but its serial is already mapped above, so a track
    // that refers to it can still be resolved.
    if (watched[i].shape->Empty()) continue;
    const detail::Bounds& b = watched[i].shape->Extent();
    boxes.push_back({{b.south, b.north, b.west, b.east}, static_cast<std::uint32_t>(i)});
  }
  index.Build(boxes);
  index_stale = false;
}

Geofence_Monitor::Geofence_Monitor() : state_(std::make_unique<State>()) {}

Geofence_Monitor::~Geofence_Monitor() { Unwatch(); }

// Watch calls shared_from_this, so a monitor has to be owned by a shared_ptr for that to work.
std::shared_ptr<Geofence_Monitor> Geofence_Monitor::Create() {
  return std::make_shared<Geofence_Monitor>();
}

// Adding a region again takes its current shape but keeps its serial, so streams already inside it
// stay inside and the next fix is judged against the new shape.
void Geofence_Monitor::Add_Region(const std::shared_ptr<Geofence_Region>& region) {
  if (!region) Raise(error_number::Object_Not_Set);
  for (State::Watched& w : state_->watched)
    if (w.region == region) {
      w.shape = region->Shape();
      state_->index_stale = true;
      return;
    }
  state_->watched.push_back({region, region->Shape(), state_->next_serial++});
  state_->index_stale = true;
}

void Geofence_Monitor::Remove_Region(const std::shared_ptr<Geofence_Region>& region) {
  auto& w = state_->watched;
  auto it =
      std::find_if(w.begin(), w.end(), [&](const State::Watched& x) { return x.region == region; });
  if (it == w.end()) return;
  // Tracks go together with the region: one left behind would make position_of.at throw in Check
  // once the index is rebuilt. No exit event is raised.
  for (auto& [observer, stream] : state_->streams) stream.regions.erase(it->serial);
  w.erase(it);
  state_->index_stale = true;
}

std::int32_t Geofence_Monitor::Region_Count() const noexcept {
  return static_cast<std::int32_t>(state_->watched.size());
}

std::vector<std::shared_ptr<Geofence_Region>> Geofence_Monitor::Regions() const {
  std::vector<std::shared_ptr<Geofence_Region>> regions;
  for (const State::Watched& w : state_->watched) regions.push_back(w.region);
  return regions;
}

void Geofence_Monitor::Set_Hysteresis_Metres(double metres) { hysteresis_ = Setting(metres); }
void Geofence_Monitor::Set_Accuracy_Factor(double factor) { accuracy_factor_ = Setting(factor); }
void Geofence_Monitor::Set_Metres_Per_HDOP(double metres) { metres_per_hdop_ = Setting(metres); }
void Geofence_Monitor::Set_Dwell_Seconds(double seconds) { dwell_seconds_ = Setting(seconds); }

// Forgets tracks and last fixes but keeps regions, settings and handlers. The next fix of a stream
// then counts as its first, so a deciding fix inside a region raises a new enter.
void Geofence_Monitor::Reset() { state_->streams.clear(); }
void Geofence_Monitor::Reset(const std::string& observer) { state_->streams.erase(observer); }

// Turns one fix into events: it works out the margin of doubt, collects the regions near the step
// from the last fix, updates the track of each, then sorts the events and calls the handlers. The
// position and time are checked before any stream is touched.
std::vector<Geofence_Event> Geofence_Monitor::Check(const Geofence_Fix& fix,
                                                    const std::string& observer) {
  detail::Require_Position(fix.latitude, fix.longitude);
  detail::Require_Finite(fix.gmt);
  State& s = *state_;
  State::Stream& stream = s.streams[observer];
  std::vector<Geofence_Event> events;
  // A fix older than the last one is dropped without changing the track; one with the same time is
  // still handled.
  if (stream.last && fix.gmt < stream.last->gmt) return events;
  if (s.index_stale) s.Reindex();

  // Separate latitude and longitude errors win over HDOP. Example: errors 6 and 8 give sigma 10;
  // with a factor of 2 and a hysteresis of 15 the margin is 20. With neither given, sigma is 0 and
  // the hysteresis alone counts.
  double sigma = 0;
  if (fix.error_latitude && fix.error_longitude)
    sigma = std::hypot(*fix.error_latitude, *fix.error_longitude);
  else if (fix.hdop)
    sigma = *fix.hdop * metres_per_hdop_;
  const double margin =
      std::max(hysteresis_, accuracy_factor_ * (std::isfinite(sigma) ? sigma : 0));

  Step step;
  step.to = &fix;
  if (stream.last) {
    step.from = &*stream.last;
    double unused = 0;
    detail::Wgs84().Inverse(step.from->latitude, step.from->longitude, fix.latitude, fix.longitude,
                            step.metres, step.azimuth, unused);
  }

  // Regions whose box meets the step widened by the margin, and those the stream is in.
  const Geofence_Fix& from = stream.last ? *stream.last : fix;
  // In degrees, taking 110000 metres to one. Half the step is added because the geodesic can bulge
  // beyond the box of its two ends, though no point of it is farther than that from the nearer
  // end. Margin 100 and step 2000 give 0.01 degrees.
  const double reach = (margin + step.metres / 2) / 110000.0 + 1e-7;
  detail::Index_Box query{std::min(from.latitude, fix.latitude) - reach,
                          std::max(from.latitude, fix.latitude) + reach, 0, 0};
  const double extreme = std::max(std::fabs(query.south), std::fabs(query.north));
  // Near a pole the meridians run so close together that a longitude range is of no use, and the
  // division by the cosine below would grow without bound.
  if (extreme >= 89.0) {
    query.west = -180;
    query.east = 180;
  } else {
    const double lon_reach = reach / std::cos(extreme * GeographicLib::Math::pi() / 180.0);
    // The signed difference the short way round. From 179 to -179 it is 2, not -358, so the box
    // spans the antimeridian and its west edge ends up greater than its east edge.
    const double span = GeographicLib::Math::AngDiff(from.longitude, fix.longitude);
    const double west = std::min(0.0, span) - lon_reach, east = std::max(0.0, span) + lon_reach;
    if (east - west >= 360) {
      query.west = -180;
      query.east = 180;
    } else {
      query.west = detail::Normal_Longitude(from.longitude + west);
      query.east = detail::Normal_Longitude(from.longitude + east);
    }
  }
  std::vector<std::uint32_t> candidates;
  s.index.Search(query, candidates);
  // Regions the stream still has a track in are visited even when the search misses them, so that
  // a pending exit, dwell or undecided stretch is not lost.
  for (const auto& [serial, track] : stream.regions)
    candidates.push_back(static_cast<std::uint32_t>(s.position_of.at(serial)));
  std::sort(candidates.begin(), candidates.end());
  // A region can come from both the search and the tracks; visiting it twice would apply the same
  // crossings twice.
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());

  // Times are in days, so the dwell setting is converted once here. Zero turns dwell events off.
  const double dwell_days = dwell_seconds_ / detail::kSeconds_Per_Day;
  const Note at_fix{fix.gmt, fix.latitude, fix.longitude};
  for (std::uint32_t position : candidates) {
    const State::Watched& w = s.watched[position];
    Region_Track& track = stream.regions[w.serial];
    auto raise = [&](Geofence_Event_Kind kind, const Note& n) {
      events.push_back({kind, w.region, observer, n.time, n.latitude, n.longitude, fix});
    };
    // Raises the dwell at most once per stay, timed when it fell due and not when it was noticed.
    // With 300 seconds, an entry at 10:00 and a fix at 10:07, the event's time is 10:05.
    auto dwell_before = [&](double until) {
      if (dwell_days > 0 && !track.dwelt && until >= track.entered + dwell_days) {
        raise(Geofence_Dwell, {track.entered + dwell_days, fix.latitude, fix.longitude});
        track.dwelt = true;
      }
    };
    const bool inside = w.shape->Contains(fix.latitude, fix.longitude);
    std::vector<detail::Boundary_Crossing> crossings;
    if (step.from != nullptr && step.metres > 0)
      crossings = w.shape->Crossings({step.from->latitude, step.from->longitude},
                                     {fix.latitude, fix.longitude});
    // A fix nearer to the boundary than the margin decides nothing; its crossings are only noted.
    // With a margin of zero every fix decides.
    const bool decides =
        margin <= 0 || w.shape->Distance_Within(fix.latitude, fix.longitude, margin) >= margin;
    auto enter = [&](const Note& n) {
      raise(Geofence_Enter, n);
      track.inside = true;
      track.entered = n.time;
      track.dwelt = false;
    };
    // The dwell is checked against the exit time first: after an entry at 10:00 with 300 seconds,
    // leaving at 10:06 gives a dwell at 10:05 and then the exit, leaving at 10:04 only the exit.
    auto leave = [&](const Note& n) {
      dwell_before(n.time);
      raise(Geofence_Exit, n);
      track.inside = false;
    };
    if (decides && !track.undecided) {
      // From one deciding fix to the next: every crossing of the step counts.
      for (const detail::Boundary_Crossing& c : crossings) {
        // A crossing that agrees with the known state changes nothing, so enters and exits of a
        // region alternate.
        if (c.entering == track.inside) continue;
        if (c.entering)
          enter(step.At(c.fraction));
        else
          leave(step.At(c.fraction));
      }
      // The containment test has the last word. It covers a first fix, which has no step and so no
      // crossings, and a region whose shape was replaced between fixes.
      if (inside != track.inside) {
        if (inside)
          enter(at_fix);
        else
          leave(at_fix);
      }
    } else {
      for (const detail::Boundary_Crossing& c : crossings) {
        const Note n = step.At(c.fraction);
        if (c.entering) {
          // Only the first entry and first exit of the stretch are kept, while the last exit moves
          // on with each crossing.
          if (!track.first_in) track.first_in = n;
        } else {
          if (!track.first_out) track.first_out = n;
          track.last_out = n;
        }
      }
      // Example: inside before and inside again now, with an exit and a return noted between,
      // raises nothing. Outside both times, with an entry followed by an exit, raises both.
      if (decides) {
        // Since the last deciding fix the track was near the boundary: only the change
        // between the two deciding fixes counts, timed at its first crossing.
        if (inside && !track.inside) {
          enter(track.first_in.value_or(at_fix));
        } else if (!inside && track.inside) {
          leave(track.first_out.value_or(at_fix));
        } else if (!inside && track.first_in && track.last_out &&
                   track.last_out->time >= track.first_in->time) {
          // Through the region and out again.
          enter(*track.first_in);
          leave(*track.last_out);
        }
        // The next undecided stretch must start with no notes, or it would report times from this
        // one.
        track.first_in.reset();
        track.first_out.reset();
        track.last_out.reset();
      }
      track.undecided = !decides;
    }
    // Runs for undecided fixes too, since the track still counts as inside until a fix decides
    // otherwise.
    if (track.inside) dwell_before(fix.gmt);
    // Drops a track with nothing left to remember, which keeps the list of regions visited for
    // each fix short. `track` must not be used after this.
    if (track.Idle()) stream.regions.erase(w.serial);
  }
  // Must follow the loop: step.from points into stream.last, and overwriting it earlier would
  // place every crossing at the new fix.
  stream.last = fix;

  // Events were gathered region by region, so their times can be out of order across regions until
  // now.
  std::stable_sort(events.begin(), events.end(),
                   [&](const Geofence_Event& a, const Geofence_Event& b) {
                     if (a.time != b.time) return a.time < b.time;
                     return Rank(a.kind) < Rank(b.kind);
                   });
  // Same time and kind: the order regions were added (candidates were visited in it).
  for (const Geofence_Event& e : events) {
    // Each event goes to every handler before the next event is delivered. The stream has already
    // taken in the fix by this point.
    for (auto& [id, h] : s.handlers) {
      const auto& handler = e.kind == Geofence_Enter  ? h.enter
                            : e.kind == Geofence_Exit ? h.exit
                                                      : h.dwell;
      if (handler) handler(e);
    }
  }
  return events;
}

std::uint64_t Geofence_Monitor::Connect(Handlers handlers) {
  const std::uint64_t id = state_->next_handler++;
  state_->handlers.emplace(id, std::move(handlers));
  return id;
}

void Geofence_Monitor::Disconnect(std::uint64_t id) { state_->handlers.erase(id); }

// Follows one GPS at a time. The old one is let go first, so an empty pointer ends the earlier
// watch and then raises 91.
void Geofence_Monitor::Watch(const std::shared_ptr<GPS>& gps, const std::string& observer) {
  Unwatch();
  if (!gps) Raise(error_number::Object_Not_Set);
  // The GPS keeps the handler, so a weak pointer is captured: a shared one would let the GPS keep
  // the monitor alive.
  std::weak_ptr<Geofence_Monitor> self =
      std::static_pointer_cast<Geofence_Monitor>(shared_from_this());
  state_->watched_gps = gps;
  state_->gps_connection = gps->Connect(GPS_Events{
      .new_reading =
          [self, observer](const std::shared_ptr<GPS_Reading>& position) {
            auto monitor = self.lock();
            if (!monitor || !position || !position->Locked()) return;
            // No error estimates are passed, so the margin for these fixes is the hysteresis
            // alone.
            monitor->Check(
                {position->GMT(), position->Latitude(), position->Longitude(), {}, {}, {}},
                observer);
          },
      .unlocked = {},
      .no_data = {}});
}

// Can be called again at no cost, since the pointer is cleared. The observer's track is kept and a
// later Watch under the same name continues it.
void Geofence_Monitor::Unwatch() {
  if (state_->watched_gps) state_->watched_gps->Disconnect(state_->gps_connection);
  state_->watched_gps.reset();
}

}  // namespace morvek
