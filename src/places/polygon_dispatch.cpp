// Geocoded_Polygon: by-name members, their descriptions and registration as
// "Morvek.Geocoded_Polygon".

#include "common/class_registration.hpp"
#include "common/member_table.hpp"
#include "morvek/geocoded_point.hpp"
#include "morvek/geocoded_pointset.hpp"
#include "morvek/geocoded_polygon.hpp"
#include "morvek/geocoded_region.hpp"

namespace morvek {
namespace {

// Makes Geocoded_Polygon usable by member name: the table built on first use links names to
// methods, Invoke runs them on the given polygon and Describe lists them. Single numbers in the
// descriptions, as in "9 without vertices", are the error numbers raised.
const detail::Class_Registration<Geocoded_Polygon> registration("Morvek.Geocoded_Polygon");

const detail::Member_Table<Geocoded_Polygon>& Members() {
  using P = Geocoded_Polygon;
  static const auto table = [] {
    detail::Member_Table<P> t;
    t.Property("Id", &P::Id, "0: polygons are not stored");
    t.Property("Name", &P::Name, &P::Set_Name, "The polygon's name");
    // Unlike the point's Distance_To, which takes any object with a position, this argument must
    // be a Geocoded_Point or Nothing.
    t.Method("Inside", &P::Inside, {{"pt", "Geocoded_Point"}},
             "True when the Geocoded_Point pt lies inside the vertices' ring");
    // The argument's class is still checked although the answer does not depend on it: an object
    // that is not a Geocoded_Region gives a type mismatch.
    t.Method("Overlaps", &P::Overlaps, {{"region", "Geocoded_Region"}}, "Always False");
    t.Property("Area", &P::Area, "Square statute miles (6 on overflow)");
    t.Property("Extreme_North", &P::Extreme_North,
               "Northernmost vertex latitude, degrees (9 without vertices)");
    t.Property("Extreme_South", &P::Extreme_South,
               "Southernmost vertex latitude, degrees (9 without vertices)");
    t.Property("Extreme_East", &P::Extreme_East,
               "Easternmost vertex longitude, degrees (9 without vertices)");
    t.Property("Extreme_West", &P::Extreme_West,
               "Westernmost vertex longitude, degrees (9 without vertices)");
    // The caller gets the polygon's own set, not a copy, so adding or removing points through it
    // changes the polygon.
    t.Property("Points", &P::Points, "The vertices: the Geocoded_PointSet itself");
    t.Property("XML", &P::XML, "The GEOCODED_POLYGON element with its GEOCODED_POINTSET");
    return t;
  }();
  return table;
}

}  // namespace

Variant Geocoded_Polygon::Invoke(std::string_view member, Invoke_Kind kind, Args& args) {
  return Members().Invoke(*this, member, kind, args);
}

const Member_List& Geocoded_Polygon::Describe() const { return Members().Describe(); }

}  // namespace morvek
