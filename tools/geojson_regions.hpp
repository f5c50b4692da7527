#pragma once
// Region outlines from a GeoJSON text (RFC 7946): the Polygons and MultiPolygons of a
// FeatureCollection, a Feature or a bare geometry as closed outlines (each ring on its
// own: holes are outlines too), LineStrings and MultiLineStrings as open ones; a region
// is named by its feature's "name" property. Points are left out. The text is outside
// input: limits keep the work bounded, and anything else is refused with the reason.

#include <string>
#include <string_view>
#include <vector>

#include "page_data.hpp"

namespace morvek::tool {

inline constexpr std::size_t Most_Region_Bytes = 64u << 20;
inline constexpr std::size_t Most_Region_Positions = 4'000'000;
inline constexpr int Deepest_Region_Nesting = 64;

// The outlines of `text`; std::invalid_argument with the reason ("not JSON at byte 12",
// "a Polygon's coordinates are not rings of [longitude, latitude]") for anything else.
std::vector<Page_Region> Regions_From_Geojson(std::string_view text);

}  // namespace morvek::tool
