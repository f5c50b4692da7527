// Geofence_Region: by-name members, their descriptions and registration as
// "Morvek.Geofence_Region".

#include "common/class_registration.hpp"
#include "common/member_table.hpp"
#include "morvek/geofence_region.hpp"

namespace morvek {
namespace {

// Lets a geofence region be used by member name. A single table, built on first use, pairs names
// with methods, and both Invoke and Describe work from it. Most entries point straight at a method
// of the class; Inside and Distance_To_Boundary go through small lambdas that first turn an object
// argument into a latitude and longitude. The registration here ties the class to its text name.
const detail::Class_Registration<Geofence_Region> registration("Morvek.Geofence_Region");

// The position of an object with Latitude and Longitude, read by name.
std::pair<double, double> Position_Of(const Variant& a) {
  // Reading by name means the argument need not be of a particular class: a point, or another
  // object offering both members, will do.
  const Object_Ref other = Object_Argument(a);
  const double latitude = other.Get("Latitude").To_Double();
  return {latitude, other.Get("Longitude").To_Double()};
}

const detail::Member_Table<Geofence_Region>& Members() {
  using R = Geofence_Region;
  // The table depends only on the class, so one copy serves all regions; the object itself arrives
  // with each Invoke.
  static const auto table = [] {
    detail::Member_Table<R> t;
    t.Property("Id", &R::Id, "Row identifier in GEOFENCE_REGIONS; -1 until stored");
    t.Property("Name", &R::Name, &R::Set_Name,
               "The region's name (its GeoJSON feature's \"name\"; 5 for text that XML "
               "cannot carry)");
    t.Property("Kind", &R::Kind, "\"Polygon\", \"MultiPolygon\", \"Circle\", or \"\" when empty");
    // The setter is the same function as the Load_From_GeoJSON method below, so assigning the
    // property and calling the method have the same effect, including leaving the region unchanged
    // on failure.
    t.Property("GeoJSON", &R::GeoJSON, &R::Load_From_GeoJSON,
               "The region as one GeoJSON Feature (exteriors counter-clockwise); assigning "
               "a Feature or geometry replaces it (5 with where and why)");
    t.Method("Load_From_GeoJSON", &R::Load_From_GeoJSON, {"text"},
             "Replaces geometry, name and properties from a Feature, a geometry or a "
             "collection of one (5 with where and why; the region unchanged)");
    // Has no setter: the properties change when GeoJSON is loaded, together with the geometry and
    // the name.
    t.Property("Properties", &R::Properties, "The feature's properties, as JSON text");
    t.Method("Set_Circle", &R::Set_Circle, {"Latitude", "Longitude", "Metres"},
             "A geodesic circle: the points within Metres (> 0) of the centre (degrees)");
    // Adapts an object argument to the two numbers that the class's Contains takes. Because it
    // ends in the same call as the "Contains" entry, both treat a point on the boundary as inside.
    t.Method(
        "Inside",
        [](const R& r, Variant& a) {
          const auto [latitude, longitude] = Position_Of(a);
          return r.Contains(latitude, longitude);
        },
        {{"A", "Object"}},
        "True when A (any object with Latitude and Longitude) lies inside or on the boundary");
    t.Method("Contains", &R::Contains, {"Latitude", "Longitude"},
             "True when the position (degrees) lies inside or on the boundary");
    // Unpacks its argument as Inside does. A region without geometry gives 0, so a result of 0
    // does not by itself mean that A is on the boundary.
    t.Method(
        "Distance_To_Boundary",
        [](const R& r, Variant& a) {
          const auto [latitude, longitude] = Position_Of(a);
          return r.Distance_To_Boundary(latitude, longitude);
        },
        {{"A", "Object"}}, "Metres from A to the nearest point of the boundary");
    t.Property("Square_Metres", &R::Square_Metres, "Geodesic area, holes taken out");
    t.Property("Perimeter_Metres", &R::Perimeter_Metres, "Length of all the region's rings");
    // The same area as Square_Metres in another unit, and as a float, so prefer Square_Metres
    // where precision matters.
    t.Property("Area", &R::Area, "Area in square statute miles");
    t.Property("Extreme_North", &R::Extreme_North, "Northernmost latitude reached, degrees");
    t.Property("Extreme_South", &R::Extreme_South, "Southernmost latitude reached, degrees");
    // Callers working out a width must allow for the crossing: with west at 179 and east at -179,
    // east minus west is -358, and adding 360 gives the true 2 degrees.
    t.Property("Extreme_East", &R::Extreme_East,
               "Easternmost longitude reached, degrees (below Extreme_West across 180)");
    t.Property("Extreme_West", &R::Extreme_West, "Westernmost longitude reached, degrees");
    t.Property("XML", &R::XML, "The GEOFENCE_REGION element (ID, NAME, GEOJSON)");
    t.Method("Load_by_Id", &R::Load_by_Id, {"Id"},
             "Loads the GEOFENCE_REGIONS row with this Id; True once the query ran");
    t.Method("Load_from_Recordset", &R::Load_from_Recordset, {"rsLoad"},
             "Loads the current row of an open recordset");
    t.Method("Load_from_SQL", &R::Load_from_SQL, {"sql"},
             "Loads the first row of a query on GEOFENCE_REGIONS");
    // Depends on the changed flag, which Set_Name, Set_Circle and loading GeoJSON raise; a new
    // method that alters the region must raise it too, or its change would not be written.
    t.Method("Save", &R::Save,
             "Writes the region when it changed (insert or update); True when a row was "
             "written");
    t.Method("Delete", &R::Delete,
             "Deletes the region's row and resets it; False for one never stored");
    return t;
  }();
  return table;
}

}  // namespace

// Takes the region as non-const because some entries, such as the Name setter and Set_Circle,
// modify it.
Variant Geofence_Region::Invoke(std::string_view member, Invoke_Kind kind, Args& args) {
  return Members().Invoke(*this, member, kind, args);
}

const Member_List& Geofence_Region::Describe() const { return Members().Describe(); }

}  // namespace morvek
