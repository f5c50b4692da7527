#pragma once
// Plane geometry of a polygon on the latitude/longitude grid (degrees), in doubles.
// Longitudes are used as they stand: no unwrapping across 180 degrees.

#include <vector>

namespace morvek::detail {

struct Grid_Vertex {
  double latitude;   // degrees
  double longitude;  // degrees
};

// True when (latitude, longitude) lies strictly inside the polygon by the even-odd rule.
// A point on an edge or a vertex is outside, as on a circle's boundary; any NaN in the
// point gives False. Fewer than three vertices enclose nothing.
bool Strictly_Inside(const std::vector<Grid_Vertex>& polygon, double latitude, double longitude);

// The area enclosed by the vertices in square degrees of the grid, longitude differences
// scaled by the cosine of the mean vertex latitude (shoelace formula, taken relative to
// the first vertex to keep the products small). Unsigned; 0 for fewer than three vertices.
// A self-intersecting outline gives the net of its lobes.
double Scaled_Grid_Area(const std::vector<Grid_Vertex>& polygon);

}  // namespace morvek::detail
