// Any text through the GeoJSON regions reader of `morvek view --regions`: it returns
// outlines or refuses with std::invalid_argument, never anything else; every outline it
// returns has whole positions on the globe, and closed outlines have rings of four or
// more positions.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "fuzz_support.hpp"
#include "geojson_regions.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    for (const morvek::tool::Page_Region& region : morvek::tool::Regions_From_Geojson(text))
      for (const std::vector<double>& ring : region.rings) {
        morvek::fuzz::Check(ring.size() % 2 == 0, "a ring holds half a position");
        morvek::fuzz::Check(ring.size() >= (region.closed ? 8u : 4u), "a ring is too short");
        for (std::size_t i = 0; i + 1 < ring.size(); i += 2)
          morvek::fuzz::Check(std::isfinite(ring[i]) && std::fabs(ring[i + 1]) <= 90,
                              "a position is off the globe");
      }
  } catch (const std::invalid_argument&) {
  }
  return 0;
}
