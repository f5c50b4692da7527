// Geodesics on WGS84 from Python:
//   metres, azi1, azi2 = morvek.geodesic_inverse(lat1, lon1, lat2, lon2)
//   lat2, lon2, azi2 = morvek.geodesic_direct(lat1, lon1, azi1, metres)
//   square_metres, perimeter = morvek.geodesic_polygon_area([(lat, lon), ...])

#include <pybind11/stl.h>

#include <tuple>
#include <utility>
#include <vector>

#include "binding.hpp"
#include "morvek/geodesy.hpp"

namespace morvek::python {

// Each binding flattens the library's result struct into a tuple, so the order of the members in
// make_tuple is what Python callers unpack by position. Reordering them would swap values
// silently, since they are all doubles.
void Bind_Geodesy(py::module_& m) {
  m.def(
      "geodesic_inverse",
      [](double lat1, double lon1, double lat2, double lon2) {
        const geodesy::Geodesic_Leg leg = geodesy::Geodesic_Inverse(lat1, lon1, lat2, lon2);
        return std::make_tuple(leg.metres, leg.azimuth_1, leg.azimuth_2);
      },
      py::arg("lat1"), py::arg("lon1"), py::arg("lat2"), py::arg("lon2"),
      "The shortest geodesic on WGS84: (metres, azimuth at 1, azimuth at 2), azimuths in "
      "degrees [0, 360) clockwise from north.");
  m.def(
      "geodesic_miles",
      [](double lat1, double lon1, double lat2, double lon2) {
        return geodesy::Geodesic_Miles(lat1, lon1, lat2, lon2);
      },
      py::arg("lat1"), py::arg("lon1"), py::arg("lat2"), py::arg("lon2"),
      "The geodesic distance on WGS84 in statute miles.");
  m.def(
      "geodesic_direct",
      [](double lat, double lon, double azimuth, double metres) {
        // The azimuth returned here is the one at the end point, not the argument of the same
        // name. Passing it back in with the returned position continues the same line.
        const geodesy::Geodesic_End end = geodesy::Geodesic_Direct(lat, lon, azimuth, metres);
        return std::make_tuple(end.latitude, end.longitude, end.azimuth);
      },
      py::arg("lat"), py::arg("lon"), py::arg("azimuth"), py::arg("metres"),
      "The position `metres` along the geodesic leaving (lat, lon) at `azimuth`: (lat, lon, "
      "azimuth on arrival).");
  m.def(
      "geodesic_polygon_area",
      [](const std::vector<std::pair<double, double>>& vertices) {
        // The stl.h casters have already turned the Python sequence into pairs of doubles, so an
        // element that is not a pair of numbers raises TypeError before this body runs. An empty
        // list gets through and reaches the library as an empty ring.
        std::vector<geodesy::Geodesic_Position> ring;
        ring.reserve(vertices.size());
        // Latitude comes first in both the pair and the braces.
        for (const auto& [lat, lon] : vertices) ring.push_back({lat, lon});
        const geodesy::Geodesic_Area_Result r = geodesy::Geodesic_Polygon_Area(ring);
        return std::make_tuple(r.square_metres, r.perimeter_metres);
      },
      py::arg("vertices"),
      "(square metres, perimeter metres) of the ring of (lat, lon) vertices joined by "
      "geodesics: the smaller of the two parts it divides the Earth into.");
}

}  // namespace morvek::python
