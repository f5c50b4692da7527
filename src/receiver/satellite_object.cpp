/*
 * Turns decoded satellites into objects that a host reads by name. Satellite_Collection copies
 * each satellite into its own Satellite_Object, and Invoke answers from that copy, so a collection
 * keeps the values of the moment it was made.
 */
#include "receiver/satellite_object.hpp"

#include <string>

#include "common/member_table.hpp"

namespace morvek::detail {
namespace {

// Tests whether a value is present, not whether it is zero: an azimuth of 0 comes out as 0, and
// only a missing one as Null.
Variant Optional(const std::optional<std::int16_t>& value) {
  return value ? Variant(*value) : Variant::Null();
}

}  // namespace

Variant Satellite_Object::Invoke(std::string_view member, Invoke_Kind kind, Args& args) {
  static const Member_Table<Satellite_Object> members = [] {
    Member_Table<Satellite_Object> t;
    t.Get("System", 0,
          [](Satellite_Object& s, Args&) {
            return Variant(std::string(Gnss_System_Name(s.satellite_.system)));
          })
        .Get("Id", 0, [](Satellite_Object& s, Args&) { return Variant(s.satellite_.id); })
        .Get("Elevation", 0,
             [](Satellite_Object& s, Args&) { return Optional(s.satellite_.elevation); })
        .Get("Azimuth", 0,
             [](Satellite_Object& s, Args&) { return Optional(s.satellite_.azimuth); })
        .Get("Signal_Strength", 0,
             [](Satellite_Object& s, Args&) { return Optional(s.satellite_.snr); })
        .Get("Used", 0, [](Satellite_Object& s, Args&) { return Variant(s.satellite_.used); });
    return t;
  }();
  return members.Invoke(*this, member, kind, args);
}

std::shared_ptr<Collection> Satellite_Collection(const std::vector<Nmea_Satellite>& satellites) {
  auto collection = Collection::Create();
  for (const Nmea_Satellite& s : satellites) {
    // The system is part of the key because ids can repeat between systems: id 7 gives "GLONASS 7"
    // or "GPS 7".
    std::string key = std::string(Gnss_System_Name(s.system)) + " " + std::to_string(s.id);
    collection->Add(Variant(Object_Ref(std::make_shared<Satellite_Object>(s))), Variant(key));
  }
  return collection;
}

}  // namespace morvek::detail
