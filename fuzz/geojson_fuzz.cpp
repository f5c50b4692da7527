// Reading GeoJSON regions: any text loads or is refused with error 5 (nothing else
// escapes); whatever loads writes GeoJSON that loads back to a region that writes the same
// text and holds the same points.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.hpp"
#include "morvek/error.hpp"
#include "morvek/geofence_monitor.hpp"
#include "morvek/geofence_region.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace morvek;
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::shared_ptr<Geofence_Region>> regions;
  try {
    regions = Geofence_Region::All_From_GeoJSON(text);
  } catch (const Error& e) {
    fuzz::Check(e.Number() == error_number::Invalid_Procedure_Call, "refusals are error 5");
    return 0;
  }
  const double probes[][2] = {{0, 0}, {1, 1}, {-45.5, 170.25}, {89.9, -10}, {-90, 0}, {10, 180}};
  auto monitor = Geofence_Monitor::Create();
  for (const auto& region : regions) {
    const std::string written = region->GeoJSON();
    auto again = Geofence_Region::Create();
    again->Load_From_GeoJSON(written);
    fuzz::Check(again->GeoJSON() == written, "written GeoJSON reads back the same");
    for (const auto& p : probes)
      fuzz::Check(again->Contains(p[0], p[1]) == region->Contains(p[0], p[1]),
                  "the region read back holds the same points");
    monitor->Add_Region(region);
  }
  // A short track through the probes: crossings and events never throw.
  double time = 45000;
  for (const auto& p : probes) monitor->Check({time += 1e-5, p[0], p[1], {}, {}, {}});
  return 0;
}
