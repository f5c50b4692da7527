// The host's road through the event classes, by name as a host program goes: events with
// copies of the current reading saved, the observer's set loaded back, its statistics
// read, its XML exported and each event loaded back from the export.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "morvek/collection.hpp"
#include "support/database_test.hpp"
#include "support/expect_error.hpp"

namespace morvek::test {
namespace {

using Typical_Road = Database_Test;

// What GPS.Current_Reading hands out: a new reading holding a copy of the fix.
Object_Ref Current_Reading_Copy(const Object_Ref& live) {
  Object_Ref copy = Create_Object("Morvek.GPS_Reading");
  live.Call("Copy_To", {Variant(copy)});
  return copy;
}

TEST_P(Typical_Road, SaveLoadSummariseExportAndReload) {
  Insert_Event_Type(3, "Pothole", 1, "pothole.ico");
  Insert_Event_Type(5, "Deer", 2, "deer.ico");
  Object_Ref live = Create_Object("Morvek.GPS_Reading");
  live.Put("Locked", Variant(true));
  struct Sighting {
    const char* observer;
    std::int16_t type;
    const char* name;
    float latitude;
    double gmt;  // whole seconds, so that the XML text form gives it back exactly
  };
  const Sighting sightings[] = {{"Ann", 3, "pothole on Main", 35.7339f, 37000.5},
                                {"Bob", 5, "deer crossing", 35.8f, 37000.75},
                                {"Ann", 5, "deer & fawn", 35.9f, 37001.0},
                                {"Ann", 3, "pothole <deep>", 36.0f, 37001.25}};
  std::vector<Object_Ref> saved;
  for (const Sighting& s : sightings) {
    // Each NewReading moves the live fix; the handler records an event at a copy of it.
    live.Put("Latitude", Variant(s.latitude));
    live.Put("GMT", Variant::Date(s.gmt));
    Object_Ref event = Create_Object("Morvek.Geocoded_Event");
    event.Put("Observer", Variant(s.observer));
    event.Put("Event_Type", Variant(s.type));
    event.Put("Name", Variant(s.name));
    event.Put_Ref("GPS", Current_Reading_Copy(live));
    EXPECT_TRUE(event.Call("Save").To_Boolean());
    EXPECT_NE(event.Get("GPS").To_Object().Get("Id").To_Long(), -1);
    saved.push_back(event);
  }
  EXPECT_EQ(Count_Rows("GPS_READINGS"), 4);
  EXPECT_EQ(Count_Rows("GEOCODED_EVENTS"), 4);

  Object_Ref set = Create_Object("Morvek.Geocoded_EventSet");
  EXPECT_TRUE(set.Call("Load_All_for_Observer", {Variant("Ann")}).To_Boolean());
  ASSERT_EQ(set.Call("Count").To_Long(), 3);

  Variant by_type = set.Get("Count_by_Event_Type");
  const Variant_Array& types = by_type.As_Array();
  ASSERT_EQ(types.Upper_Bound(2), 1);
  EXPECT_EQ(types.At(0, 0).To_String(), "Pothole");
  EXPECT_EQ(types.At(1, 0).To_Long(), 2);
  EXPECT_EQ(types.At(0, 1).To_String(), "Deer");
  EXPECT_EQ(types.At(1, 1).To_Long(), 1);
  Variant by_observer = set.Get("Count_by_Observer");
  EXPECT_EQ(by_observer.As_Array().Upper_Bound(2), 0);
  EXPECT_EQ(by_observer.As_Array().At(1, 0).To_Long(), 3);
  EXPECT_EQ(set.Get("Unique_Event_Types").To_Object().Get("Count").To_Long(), 2);

  // The export is the members' elements one after another; each loads back on its own.
  const std::string xml = set.Get("XML").To_String();
  const std::string start = "<GEOCODED_EVENTSET>", end = "</GEOCODED_EVENTSET>";
  ASSERT_EQ(xml.rfind(start, 0), 0u);
  std::size_t at = start.size();
  const std::vector<Variant> members = Enumerate(set);
  for (const Variant& member : members) {
    const std::string closing = "</GEOCODED_EVENT>";
    std::size_t stop = xml.find(closing, at);
    ASSERT_NE(stop, std::string::npos);
    std::string element = xml.substr(at, stop + closing.size() - at);
    EXPECT_EQ(element, member.To_Object().Get("XML").To_String());
    Object_Ref reloaded = Create_Object("Morvek.Geocoded_Event");
    EXPECT_EQ(reloaded.Call("Load_From_XML", {Variant(element)}).To_Integer(), -1);
    EXPECT_TRUE(reloaded.Call("Equals", {member}).To_Boolean());
    EXPECT_EQ(reloaded.Get("Name").To_String(), member.To_Object().Get("Name").To_String());
    EXPECT_EQ(reloaded.Get("Id").To_Long(), -1);
    at = stop + closing.size();
  }
  EXPECT_EQ(xml.substr(at), end);
  // The loaded events are those saved, in the order they were stored.
  EXPECT_TRUE(members[0].To_Object().Call("Equals", {Variant(saved[0])}).To_Boolean());
  EXPECT_TRUE(members[2].To_Object().Call("Equals", {Variant(saved[3])}).To_Boolean());
}

INSTANTIATE_TEST_SUITE_P(Engines, Typical_Road, All_Engines(), Engine_Name);

}  // namespace
}  // namespace morvek::test
