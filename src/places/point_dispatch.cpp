// Geocoded_Point: by-name members, their descriptions and registration as
// "Morvek.Geocoded_Point".

#include "common/class_registration.hpp"
#include "common/member_table.hpp"
#include "geodesy/geodesic_members.hpp"
#include "morvek/geocoded_point.hpp"

namespace morvek {
namespace {

// Makes Geocoded_Point usable by member name. The registration ties the class to its public name,
// and one table, built on first use, maps each member name to a C++ method with its arguments and
// description. Invoke and Describe both go through that table, so a member added there is both
// callable and described.
const detail::Class_Registration<Geocoded_Point> registration("Morvek.Geocoded_Point");

const detail::Member_Table<Geocoded_Point>& Members() {
  using P = Geocoded_Point;
  // The lambda fills a local table and runs once, at the first call; afterwards the table is const
  // and shared by all points.
  static const auto table = [] {
    detail::Member_Table<P> t;
    t.Property("Id", &P::Id, "Row identifier in GEOCODED_POINTS; -1 until stored");
    // A getter and a setter make the property writable; Id and XML are given a getter only.
    t.Property("Name", &P::Name, &P::Set_Name,
               "The point's name (5 for text that XML cannot carry)");
    t.Property("Latitude", &P::Latitude, &P::Set_Latitude,
               "Decimal degrees, north positive (6 for NaN or an infinity)");
    t.Property("Longitude", &P::Longitude, &P::Set_Longitude,
               "Decimal degrees, east positive (6 for NaN or an infinity)");
    t.Method("Copy_To", &P::Copy_To, {{"Destination", "Object"}},
             "Sets Name, Latitude and Longitude of Destination by name, in that order");
    t.Method("Equals", &P::Equals, {{"other_point", "Object"}},
             "True when other_point's Latitude and Longitude equal this point's exactly");
    // Distance_To and Bearing_To are each overloaded for a Variant and for two floats, so a plain
    // member pointer would be ambiguous. The lambda picks the Variant form.
    t.Method(
        "Distance_To", [](const P& p, Variant& a) { return p.Distance_To(a); }, {{"A", "Object"}},
        "Great-circle statute miles to A (any object with Latitude and Longitude)");
    t.Method(
        "Bearing_To", [](const P& p, Variant& a) { return p.Bearing_To(a); }, {{"A", "Object"}},
        "Plane bearing to A on the latitude/longitude grid, degrees 0 to 360");
    t.Method("Load_by_Id", &P::Load_by_Id, {"Id"},
             "Loads the GEOCODED_POINTS row with this Id; True once the query ran");
    t.Method("Load_from_Recordset", &P::Load_from_Recordset, {"rsLoad"},
             "Loads the current row of an open recordset");
    t.Method("Load_from_SQL", &P::Load_from_SQL, {"sql"},
             "Loads the first row of a query on GEOCODED_POINTS");
    t.Method("Save", &P::Save,
             "Writes the point when it changed (insert or update); True when a row was "
             "written");
    t.Method("Delete", &P::Delete,
             "Deletes the point's row and resets the point; False for one never stored");
    t.Property("XML", &P::XML, "The GEOCODED_POINT element");
    // These members join the same table, so Invoke and Describe cover them with no further code
    // here.
    detail::Add_Geodesic_Members(t);
    return t;
  }();
  return table;
}

}  // namespace

// The table holds no point of its own, so the object to act on is passed with each call.
Variant Geocoded_Point::Invoke(std::string_view member, Invoke_Kind kind, Args& args) {
  return Members().Invoke(*this, member, kind, args);
}

const Member_List& Geocoded_Point::Describe() const { return Members().Describe(); }

}  // namespace morvek
