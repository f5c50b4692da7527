#pragma once
// One ring of a geofence region: vertices joined by geodesics on the WGS84 ellipsoid.
//
// A ring divides the Earth into two parts; its inside is the smaller one, whichever way
// the ring is drawn (so a region is at most half of the Earth, and a ring around a pole
// encloses the polar cap). Edges take the shorter way in longitude, so a ring drawn
// across the antimeridian (170 -> -170, or 170 -> 190) is what it looks like on a map
// centred there. Points on the ring (within Boundary_Tolerance_Degrees of latitude along
// their meridian, or on a vertex) are on the boundary.
//
// Containment counts where the ring crosses the meridian of the point north of it, on a
// cylinder that opens each pole into a circle of longitudes: a vertex at a pole becomes a
// step along that circle from the longitude the ring arrives on to the one it leaves on.
// Built once, then read only: one ring may be tested from many threads.

#include <cstdint>
#include <vector>

namespace morvek::detail {

struct Lat_Lon {
  double latitude;   // degrees [-90, 90]
  double longitude;  // degrees
};

enum class Place : std::uint8_t { Outside, Boundary, Inside };

inline constexpr double Boundary_Tolerance_Degrees = 1e-10;  // about 11 micrometres

struct Ring_Edge {
  enum Kind : std::uint8_t { Geodesic, Meridian, Pole_Step };
  Kind kind;
  double lat1, lon1, lat2, lon2;  // degrees; longitudes in [-180, 180)
  double span;                    // signed longitude extent, degrees (0 for a meridian)
  double lat_min, lat_max;        // the latitudes the edge reaches
  double azimuth;                 // forward azimuth at the start, degrees
  double azimuth_2;               // forward azimuth at the end, degrees
  double metres;                  // length (0 for a pole step)
  double area;                    // square metres between the edge and the equator,
                                  // counted positive for a counter-clockwise ring
};

class Geofence_Ring {
 public:
  // Invalid procedure call (5) for a ring of fewer than three distinct positions, a
  // latitude outside [-90, 90], a NaN or infinite coordinate, an edge between antipodal
  // positions (no single geodesic), an edge from one pole to the other that changes
  // longitude, or a ring that winds around the Earth more than once.
  explicit Geofence_Ring(const std::vector<Lat_Lon>& vertices);

  Place Locate(double latitude, double longitude) const;
  // Metres from the point to the nearest point of the ring, found only when it is within
  // `limit` metres: otherwise a value >= limit.
  double Distance_Within(double latitude, double longitude, double limit) const;

  // Area of the inside (square metres), and the ring's length (metres).
  double Square_Metres() const noexcept { return square_metres_; }
  double Perimeter_Metres() const noexcept { return perimeter_; }
  // True when the inside lies on the left of the vertices in their order (as RFC 7946
  // writes an exterior ring).
  bool Counter_Clockwise() const noexcept { return counter_clockwise_; }
  bool Holds_North_Pole() const noexcept;
  bool Holds_South_Pole() const noexcept;
  // The vertices as given (closing duplicate removed), longitudes as given.
  const std::vector<Lat_Lon>& Vertices() const noexcept { return vertices_; }
  const std::vector<Ring_Edge>& Edges() const noexcept { return edges_; }

  // Latitude band and longitude interval the inside covers. West > East when it crosses
  // the antimeridian; a ring around a pole covers every longitude (-180 to 180).
  double South() const noexcept { return south_; }
  double North() const noexcept { return north_; }
  double West() const noexcept { return west_; }
  double East() const noexcept { return east_; }

 private:
  void Add_Edges(const Lat_Lon& a, const Lat_Lon& b);
  void Add_Pole_Steps();
  void Settle_Inside();
  void Settle_Bounds();

  std::vector<Lat_Lon> vertices_;
  std::vector<Ring_Edge> edges_;
  bool top_inside_ = false;  // the side holding the north pole's circle is the inside
  int winding_ = 0;          // longitude turns around the Earth: 0, +1 (east) or -1 (west)
  bool counter_clockwise_ = true;
  double square_metres_ = 0, perimeter_ = 0;
  double south_ = 0, north_ = 0, west_ = 0, east_ = 0;
};

// The latitude at which a geodesic edge meets the meridian `offset` degrees of longitude
// from its start (in the direction of its span). Exact to about 1e-12 degrees.
double Edge_Latitude_At(const Ring_Edge& edge, double offset);

// Metres from the point to the nearest point of a geodesic or meridian edge.
double Edge_Distance(const Ring_Edge& edge, double latitude, double longitude);

}  // namespace morvek::detail
