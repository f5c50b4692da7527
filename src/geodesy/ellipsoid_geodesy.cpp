// Geodesics on the WGS84 ellipsoid through GeographicLib: the host-facing typed functions.

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/PolygonArea.hpp>
#include <cmath>

#include "geodesy/wgs84.hpp"
#include "morvek/error.hpp"
#include "morvek/geodesy.hpp"

namespace morvek::geodesy {

// Solves geodesic problems by handing checked degrees and metres to GeographicLib: the leg between
// two points, the end of a leg, and the area and perimeter of a ring. The checks come first
// because the library answers a latitude beyond 90 degrees with NaN, not with an error. Azimuths
// and the end longitude pass through shared helpers on the way out.
Geodesic_Leg Geodesic_Inverse(double latitude_1, double longitude_1, double latitude_2,
                              double longitude_2) {
  detail::Require_Position(latitude_1, longitude_1);
  detail::Require_Position(latitude_2, longitude_2);
  Geodesic_Leg leg{};
  detail::Wgs84().Inverse(latitude_1, longitude_1, latitude_2, longitude_2, leg.metres,
                          leg.azimuth_1, leg.azimuth_2);
  // Both azimuths point forward along the path from the first point to the second, so azimuth_2 is
  // not the bearing back.
  leg.azimuth_1 = detail::Compass_Azimuth(leg.azimuth_1);
  leg.azimuth_2 = detail::Compass_Azimuth(leg.azimuth_2);
  return leg;
}

double Geodesic_Miles(double latitude_1, double longitude_1, double latitude_2,
                      double longitude_2) {
  detail::Require_Position(latitude_1, longitude_1);
  detail::Require_Position(latitude_2, longitude_2);
  double metres = 0;
  detail::Wgs84().Inverse(latitude_1, longitude_1, latitude_2, longitude_2, metres);
  return metres / Metres_Per_Statute_Mile;
}

Geodesic_End Geodesic_Direct(double latitude, double longitude, double azimuth, double metres) {
  detail::Require_Position(latitude, longitude);
  detail::Require_Finite(azimuth);
  // The sign is left free: a negative distance runs backwards along the azimuth.
  detail::Require_Finite(metres);
  Geodesic_End end{};
  detail::Wgs84().Direct(latitude, longitude, azimuth, metres, end.latitude, end.longitude,
                         end.azimuth);
  end.longitude = detail::Normal_Longitude(end.longitude);
  end.azimuth = detail::Compass_Azimuth(end.azimuth);
  return end;
}

Geodesic_Area_Result Geodesic_Polygon_Area(std::span<const Geodesic_Position> vertices) {
  // The ring closes itself, so the first vertex need not be repeated at the end.
  GeographicLib::PolygonArea ring(detail::Wgs84());
  for (const Geodesic_Position& v : vertices) {
    detail::Require_Position(v.latitude, v.longitude);
    ring.AddPoint(v.latitude, v.longitude);
  }
  Geodesic_Area_Result result{};
  if (vertices.empty()) return result;
  double area = 0;
  // Signed, so that a ring drawn clockwise gives the part on its right (the smaller
  // part) instead of the rest of the Earth; the magnitude is the smaller part's area.
  ring.Compute(false, true, result.perimeter_metres, area);
  // Two vertices enclose nothing, but their perimeter counts the way out and back: 10 km apart
  // gives 20 km.
  result.square_metres = vertices.size() < 3 ? 0.0 : std::fabs(area);
  return result;
}

}  // namespace morvek::geodesy
