#pragma once
// morvek::Geocoded_Circle ("Morvek.Geocoded_Circle"): a circular region, a centre point
// and a radius in statute miles, drawn flat on the latitude/longitude grid (the radius in
// degrees is Miles_To_Degrees(radius); longitude extent is not widened off the equator).
// Written as the XML element GEOCODED_CIRCLE; not stored. Used by the creating thread.
//
// The centre is shared, not copied: moving the point object later moves the circle.
// Until a centre is set, Inside, the extremes and XML fail with Object not set (91).
// Floating-point overflow in a result fails with Overflow (6).

#include <cstdint>
#include <memory>
#include <string>
#include "morvek/export.hpp"

#include "morvek/object.hpp"
#include "morvek/variant.hpp"

namespace morvek {

class Geocoded_Point;
class Geocoded_Region;

class MORVEK_EXPORT Geocoded_Circle : public Object {
 public:
  Geocoded_Circle() = default;
  static std::shared_ptr<Geocoded_Circle> Create();

  // Always 0: a circle has no storage.
  std::int32_t Id() const noexcept { return 0; }
  const std::string& Name() const noexcept { return name_; }
  // Text that XML cannot carry (see Xml_Document) raises Invalid procedure call (5) and
  // keeps the old name.
  void Set_Name(std::string name);
  // Statute miles; any finite value, also 0 or negative (which acts as its absolute value
  // in Inside and Area and swaps the extremes). A NaN or an infinity raises Overflow (6)
  // and keeps the old radius.
  float Radius() const noexcept { return radius_; }
  void Set_Radius(float miles);
  // The shared centre, or null when none is set. Setting null removes the centre.
  const std::shared_ptr<Geocoded_Point>& Center() const noexcept { return center_; }
  void Set_Center(std::shared_ptr<Geocoded_Point> center) noexcept { center_ = std::move(center); }

  // True when pt lies strictly inside: dlat^2 + dlon^2 < (radius in degrees)^2, in
  // degrees on the flat grid. A point on the boundary gives False.
  // Fails with 91 when pt is null or no centre is set.
  bool Inside(const std::shared_ptr<Geocoded_Point>& pt) const;
  // Always False; the argument is not read.
  bool Overlaps(const std::shared_ptr<Geocoded_Region>& region) const noexcept;
  // radius^2 * pi (pi as the 32-bit 3.1415927), square statute miles; needs no centre.
  float Area() const;
  // Centre latitude/longitude plus or minus the radius in degrees; not clamped at the
  // poles nor wrapped at 180.
  float Extreme_North() const;
  float Extreme_South() const;
  float Extreme_East() const;
  float Extreme_West() const;

  // The GEOCODED_CIRCLE element: ID, NAME, RADIUS and the centre's GEOCODED_POINT.
  std::string XML() const;

  // By name, Center is set by reference (Put_Ref; a plain Put is taken the same way) to a
  // Geocoded_Point or Nothing; Inside takes a Geocoded_Point or Nothing and Overlaps a
  // Geocoded_Region or Nothing. Other values fail with Type mismatch (13).
  Variant Invoke(std::string_view member, Invoke_Kind kind, Args& args) override;
  const Member_List& Describe() const override;

 private:
  const Geocoded_Point& Required_Center() const;  // 91 when none is set
  float Radius_Degrees() const;

  std::string name_;
  float radius_ = 0;
  std::shared_ptr<Geocoded_Point> center_;
};

}  // namespace morvek
