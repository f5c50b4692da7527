#pragma once
// morvek::Geocoded_Polygon ("Morvek.Geocoded_Polygon"): a polygonal region, a name and
// its vertices held in its own point set (vertex order is set order). Written as the XML
// element GEOCODED_POLYGON; not stored. Used by the creating thread.
//
// Points returns the polygon's vertex set itself (created with the polygon, never
// replaced), through which a host adds, removes and enumerates vertices. Geometry is on
// the flat latitude/longitude grid; longitudes are not unwrapped across 180 degrees.

#include <cstdint>
#include <memory>
#include <string>
#include "morvek/export.hpp"

#include "morvek/object.hpp"
#include "morvek/variant.hpp"

namespace morvek {

class Geocoded_Point;
class Geocoded_PointSet;
class Geocoded_Region;

class MORVEK_EXPORT Geocoded_Polygon : public Object {
 public:
  Geocoded_Polygon();
  static std::shared_ptr<Geocoded_Polygon> Create();

  // Always 0: a polygon has no storage.
  std::int32_t Id() const noexcept { return 0; }
  const std::string& Name() const noexcept { return name_; }
  // Text that XML cannot carry (see Xml_Document) raises Invalid procedure call (5) and
  // keeps the old name.
  void Set_Name(std::string name);
  // The vertex set, shared with the caller; never null.
  const std::shared_ptr<Geocoded_PointSet>& Points() const noexcept { return vertices_; }

  // With at least three vertices: True when pt lies strictly inside the polygon on the
  // latitude/longitude grid (even-odd rule; a point on an edge or vertex is outside);
  // fails with 91 when pt is null. With fewer vertices: False, pt not read.
  bool Inside(const std::shared_ptr<Geocoded_Point>& pt) const;
  // Always False; the argument is not read.
  bool Overlaps(const std::shared_ptr<Geocoded_Region>& region) const noexcept;
  // With at least three vertices: the enclosed area in square statute miles (shoelace on
  // the grid, longitude differences scaled by the cosine of the mean vertex latitude);
  // otherwise 0.
  float Area() const;
  // Largest/smallest vertex latitude or longitude (degrees); the first of equal values
  // wins. An empty vertex set fails with Subscript out of range (9).
  float Extreme_North() const;
  float Extreme_South() const;
  float Extreme_East() const;
  float Extreme_West() const;

  // The GEOCODED_POLYGON element: ID, NAME and POINTS holding the vertex set's element.
  std::string XML() const;

  // By name, Points is read-only; Inside takes a Geocoded_Point or Nothing and Overlaps
  // a Geocoded_Region or Nothing. Other values fail with Type mismatch (13).
  Variant Invoke(std::string_view member, Invoke_Kind kind, Args& args) override;
  const Member_List& Describe() const override;

 private:
  std::string name_;
  std::shared_ptr<Geocoded_PointSet> vertices_;
};

}  // namespace morvek
