#pragma once
// morvek::Geofence_Monitor ("Morvek.Geofence_Monitor"): a set of geofence regions watched
// against streams of fixes, one stream per observer, raising Enter, Exit and Dwell.
//
// The track between two fixes is the geodesic between them, travelled at constant speed:
// a pair of fixes that straddles a region, or passes through one smaller than a step,
// gives Enter and Exit at the interpolated times the track crosses the boundary. Events
// are timed at the crossing (day serials, UTC), carry the crossing's position, and are
// returned (and raised) when a fix decides them, in order of time, then of the order in
// which regions were added, then Enter before Dwell before Exit. The same fixes in the
// same order always give the same events.
//
// Against flapping, each fix has an uncertainty in metres:
//   max(Hysteresis_Metres, Accuracy_Factor * sigma)
// where sigma is the fix's 1-sigma horizontal error (from its latitude and longitude
// errors when known, else HDOP * Metres_Per_HDOP, else 0). A fix decides a region's state
// only when it lies at least that far from the boundary, inside or outside; nearer fixes
// keep the state. Between two consecutive deciding fixes every crossing of the track
// counts. After fixes too near to decide, only the change between the two deciding fixes
// counts: timed at the first crossing in its direction since the earlier one, or, for a
// track that went in and out again between two deciding fixes outside, Enter at its first
// crossing in and Exit at its last crossing out. The first fix of a stream that lies
// inside gives Enter at its own time.
//
// Dwell: with Dwell_Seconds > 0, once per stay, at Enter + Dwell_Seconds, raised by the
// first fix at or after that time while still inside (or by the fix that decides the
// Exit, when the stay lasted that long).
//
// Fixes whose time is before the previous fix of their observer are skipped, and so are
// readings that are not Locked. Regions are indexed (an R-tree of their bounding boxes):
// a fix costs the regions near it, not all of them. A region's geometry is taken when it
// is added: add it again after changing it. Used by the thread that created it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "morvek/export.hpp"
#include "morvek/object.hpp"
#include "morvek/variant.hpp"

namespace morvek {

class Geofence_Region;
class GPS;

enum Geofence_Event_Kind : std::int32_t {
  Geofence_Enter = 1,
  Geofence_Exit = 2,
  Geofence_Dwell = 3,
};

// One fix of a stream. Times are UTC day serials (days since 1899-12-30).
struct Geofence_Fix {
  double gmt = 0;
  double latitude = 0, longitude = 0;  // degrees
  std::optional<double> hdop;
  std::optional<double> error_latitude, error_longitude;  // 1-sigma, metres
};

struct Geofence_Event {
  Geofence_Event_Kind kind;
  std::shared_ptr<Geofence_Region> region;
  std::string observer;
  double time;                 // when the track crossed the boundary (Dwell: became due)
  double latitude, longitude;  // where it crossed (Dwell: the deciding fix)
  Geofence_Fix fix;            // the fix that decided the event
};

// "enter", "exit" or "dwell".
MORVEK_EXPORT const char* Geofence_Event_Name(Geofence_Event_Kind kind) noexcept;

class MORVEK_EXPORT Geofence_Monitor : public Object {
 public:
  Geofence_Monitor();
  ~Geofence_Monitor() override;
  static std::shared_ptr<Geofence_Monitor> Create();

  // Watches `region` (Object not set, 91, when null). Adding a region already watched
  // takes its current geometry and keeps its place in the order and its streams' states.
  void Add_Region(const std::shared_ptr<Geofence_Region>& region);
  // Stops watching it (nothing when it is not watched); its states are forgotten.
  void Remove_Region(const std::shared_ptr<Geofence_Region>& region);
  std::int32_t Region_Count() const noexcept;
  // The watched regions, in the order they were added.
  std::vector<std::shared_ptr<Geofence_Region>> Regions() const;

  // Settings (any finite value >= 0; else Invalid procedure call, 5).
  double Hysteresis_Metres() const noexcept { return hysteresis_; }
  void Set_Hysteresis_Metres(double metres);
  double Accuracy_Factor() const noexcept { return accuracy_factor_; }  // default 2
  void Set_Accuracy_Factor(double factor);
  double Metres_Per_HDOP() const noexcept { return metres_per_hdop_; }  // default 5
  void Set_Metres_Per_HDOP(double metres);
  double Dwell_Seconds() const noexcept { return dwell_seconds_; }  // default 0: no Dwell
  void Set_Dwell_Seconds(double seconds);

  // The events this fix decides for `observer`'s stream (see above). Invalid procedure
  // call (5) for a position that is not one (latitude outside [-90, 90], NaN).
  std::vector<Geofence_Event> Check(const Geofence_Fix& fix, const std::string& observer = "");
  // Forgets every stream (or one observer's): the next fix starts a new stream.
  void Reset();
  void Reset(const std::string& observer);

  // Handlers called for each event, as Check returns them (and for fixes of a watched GPS).
  struct Handlers {
    std::function<void(const Geofence_Event&)> enter, exit, dwell;
  };
  std::uint64_t Connect(Handlers handlers);
  void Disconnect(std::uint64_t id);

  // Checks every locked NewReading of `gps` as a fix of `observer`, until Unwatch or the
  // monitor ends (the GPS does not keep the monitor alive).
  void Watch(const std::shared_ptr<GPS>& gps, const std::string& observer = "");
  void Unwatch();

  // By name: Add_Region(region), Remove_Region(region), Region_Count, Clear, the four
  // settings as properties, Check(reading[, observer]) taking any object with Latitude,
  // Longitude and GMT (and, when it has them, Locked, HDOP, Error_Latitude and
  // Error_Longitude) and returning a Morvek.Collection of Morvek.Geofence_Event objects,
  // Events(track[, observer]) doing the same for every reading of a set, a collection or
  // an array, Load_GeoJSON(text) adding every region of the text (returns how many),
  // Load_Regions() adding every region stored in GEOFENCE_REGIONS, Reset([observer]),
  // Connect(sink) (the sink's members Enter, Exit and Dwell are called with the region,
  // the fix and the crossing time; returns an id for Disconnect(id)), Watch(gps[,
  // observer]) and Unwatch.
  Variant Invoke(std::string_view member, Invoke_Kind kind, Args& args) override;
  const Member_List& Describe() const override;

  struct State;  // the library's own

 private:
  std::unique_ptr<State> state_;
  double hysteresis_ = 0, accuracy_factor_ = 2, metres_per_hdop_ = 5, dwell_seconds_ = 0;
};

}  // namespace morvek
