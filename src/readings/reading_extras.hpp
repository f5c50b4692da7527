#pragma once
// The extra fields of a complete fix, once: each one's member name, its XML element and
// column name, and where it lives in Fix_Extras. The by-name members, the XML, the
// storage and Copy_To all go through this table, in its order.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "morvek/fix.hpp"
#include "morvek/variant.hpp"

namespace morvek::detail {

struct Extra_Field {
  std::string_view member;                                   // by-name member: "Altitude_MSL"
  std::string_view tag;                                      // XML element and column: "ALTITUDE"
  std::optional<double> Fix_Extras::*real = nullptr;         // a Double (metres, degrees, DOP)
  std::optional<std::int16_t> Fix_Extras::*whole = nullptr;  // or an Integer (counts, codes)
  std::string_view description;                              // of the by-name member

  bool Known(const Fix_Extras& x) const noexcept {
    return real ? (x.*real).has_value() : (x.*whole).has_value();
  }
  // Null while unknown, else a Double or an Integer.
  Variant Value(const Fix_Extras& x) const {
    if (real) return (x.*real) ? Variant(*(x.*real)) : Variant::Null();
    return (x.*whole) ? Variant(*(x.*whole)) : Variant::Null();
  }
  // Null and Empty make it unknown; anything else converts (13, 6 or 94 as conversions do).
  void Assign(Fix_Extras& x, const Variant& value) const {
    if (value.Type() == Variant_Type::Null || value.Type() == Variant_Type::Empty) {
      if (real)
        (x.*real).reset();
      else
        (x.*whole).reset();
    } else if (real) {
      x.*real = value.To_Double();
    } else {
      x.*whole = value.To_Integer();
    }
  }
};

inline constexpr std::array<Extra_Field, 13> Extra_Fields = {{
    {"Altitude_MSL", "ALTITUDE", &Fix_Extras::altitude, nullptr,
     "Metres above mean sea level (GGA, GNS); Null until known"},
    {"Geoid_Separation", "GEOID_SEPARATION", &Fix_Extras::geoid_separation, nullptr,
     "Metres of the geoid above the WGS 84 ellipsoid; Null until known"},
    {"Fix_Quality", "FIX_QUALITY", nullptr, &Fix_Extras::quality,
     "GGA fix quality 0-8 (0 none, 1 GPS, 2 DGPS, ...); Null until known"},
    {"Fix_Mode", "FIX_MODE", nullptr, &Fix_Extras::mode,
     "1 no fix, 2 two-dimensional, 3 three-dimensional (GSA); Null until known"},
    {"Satellites_Used", "SATELLITES_USED", nullptr, &Fix_Extras::satellites_used,
     "Satellites used in the fix; Null until known"},
    {"Satellites_In_View", "SATELLITES_IN_VIEW", nullptr, &Fix_Extras::satellites_in_view,
     "Satellites in view (GSV); Null until known"},
    {"PDOP", "PDOP", &Fix_Extras::pdop, nullptr,
     "Position dilution of precision; Null until known"},
    {"HDOP", "HDOP", &Fix_Extras::hdop, nullptr,
     "Horizontal dilution of precision; Null until known"},
    {"VDOP", "VDOP", &Fix_Extras::vdop, nullptr,
     "Vertical dilution of precision; Null until known"},
    {"Error_Latitude", "ERROR_LATITUDE", &Fix_Extras::error_latitude, nullptr,
     "1-sigma error of the latitude, metres (GST); Null until known"},
    {"Error_Longitude", "ERROR_LONGITUDE", &Fix_Extras::error_longitude, nullptr,
     "1-sigma error of the longitude, metres (GST); Null until known"},
    {"Error_Altitude", "ERROR_ALTITUDE", &Fix_Extras::error_altitude, nullptr,
     "1-sigma error of the altitude, metres (GST); Null until known"},
    {"Magnetic_Variation", "MAGNETIC_VARIATION", &Fix_Extras::magnetic_variation, nullptr,
     "Magnetic variation, degrees, east positive (RMC); Null until known"},
}};

}  // namespace morvek::detail
