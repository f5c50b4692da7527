// What every object of the library says about its members agrees with what it answers by
// name: each described member is reached under its name and takes at most the arguments
// its description gives (one more raises 450 before anything runs), each property takes
// the assignments it says it takes, events are not reachable, and every member says what
// it does.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "morvek/morvek.hpp"
#include "support/engine_database.hpp"
#include "support/expect_error.hpp"

namespace morvek {
namespace {

using test::Error_Number_Of;

struct Described_Object {
  std::string what;
  Object_Ref object;
};

// Every public class by name, and every object they hand out.
std::vector<Described_Object> Every_Object(const test::Engine_Database& db) {
  std::vector<Described_Object> objects;
  for (const char* name :
       {"GPS_Reading", "GPS", "Database", "Geocoded_Point", "Geocoded_Region", "Geocoded_Circle",
        "Geocoded_Polygon", "Geocoded_PointSet", "Event_Type", "Geocoded_Event",
        "Geocoded_EventSet", "Collection", "Connection", "Recordset", "XML_Document"})
    objects.push_back({name, Create_Object(std::string("Morvek.") + name)});
  objects.push_back({"Enumerator", Create_Object("Morvek.Collection").Call("NewEnum").To_Object()});
  Object_Ref connection = Create_Object("Morvek.Connection");
  connection.Call("Open", {Variant(db.Connection_String())});
  Object_Ref recordset = Create_Object("Morvek.Recordset");
  recordset.Call("Open", {Variant("SELECT * FROM GEOCODED_POINTS"), Variant(connection)});
  Object_Ref fields = recordset.Get("Fields").To_Object();
  objects.push_back({"Fields", fields});
  objects.push_back({"Field", fields.Call("Item", {Variant("NAME")}).To_Object()});
  Object_Ref document = Create_Object("Morvek.XML_Document");
  document.Call("loadXML", {Variant("<A><B/></A>")});
  objects.push_back({"XML node", document.Get("documentElement").To_Object()});
  Object_Ref window = Receiver_Window_Of(Create_Object("Morvek.GPS"));
  objects.push_back({"receiver window", window});
  for (const char* control : {"Position", "txtLatitude", "LastSentence", "Button_Enable"})
    objects.push_back({control, window.Get(control).To_Object()});
  return objects;
}

TEST(Member_Descriptions, AgreeWithWhatEachObjectAnswersByName) {
  test::Engine_Database db(test::Engine::SQLite);
  for (const Described_Object& described : Every_Object(db)) {
    Object& object = *described.object.Get_Object();
    const Member_List& members = object.Describe();
    EXPECT_GT(members.Size(), 0u) << described.what;
    for (const Member_Info& m : members) {
      const std::string where = described.what + "." + m.name;
      EXPECT_FALSE(m.description.empty()) << where;
      EXPECT_LE(m.required_args, m.max_args) << where;
      ASSERT_NE(m.max_args, Member_Info::Any_Number) << where;
      Args too_many(m.max_args + 1, Variant(std::int32_t{1}));
      Args value_and_one_more(2, Variant(described.object));
      switch (m.kind) {
        case Member_Kind::Event:
          EXPECT_EQ(Error_Number_Of([&] { object.Invoke(m.name, Invoke_Kind::Method, too_many); }),
                    438)
              << where;
          break;
        case Member_Kind::Method:
          EXPECT_EQ(m.arguments.size(), m.max_args) << where;
          EXPECT_EQ(Error_Number_Of([&] { object.Invoke(m.name, Invoke_Kind::Method, too_many); }),
                    450)
              << where;
          break;
        case Member_Kind::Property:
          EXPECT_TRUE(m.can_get) << where;  // the library has no write-only property
          EXPECT_EQ(Error_Number_Of([&] { object.Invoke(m.name, Invoke_Kind::Get, too_many); }),
                    450)
              << where;
          // A Put reaches a set-only property's Put_Ref and the reverse, so that either
          // assignment of a property that takes one is a count error, not 438.
          EXPECT_EQ(
              Error_Number_Of([&] { object.Invoke(m.name, Invoke_Kind::Put, value_and_one_more); }),
              m.can_let || m.can_set ? 450 : 438)
              << where;
          break;
      }
    }
  }
}

TEST(Member_Descriptions, SetsCountReadsAsAValueAndFieldsCountIsAProperty) {
  test::Engine_Database db(test::Engine::SQLite);
  for (const char* set :
       {"Morvek.Geocoded_PointSet", "Morvek.Geocoded_EventSet", "Morvek.Collection"}) {
    const Member_Info* count = Create_Object(set).Get_Object()->Describe().Find("count");
    ASSERT_NE(count, nullptr) << set;
    EXPECT_EQ(count->kind, Member_Kind::Method) << set;
    EXPECT_TRUE(count->reads_as_property) << set;
  }
  for (const Described_Object& described : Every_Object(db)) {
    if (described.what != "Fields") continue;
    EXPECT_EQ(described.object.Get_Object()->Describe().Find("Count")->kind, Member_Kind::Property);
  }
}

TEST(Member_Descriptions, TheGpsListsItsEvents) {
  const Member_List& members = Create_Object("Morvek.GPS").Get_Object()->Describe();
  for (const char* event : {"NewReading", "Unlocked", "NoData"}) {
    ASSERT_NE(members.Find(event), nullptr) << event;
    EXPECT_EQ(members.Find(event)->kind, Member_Kind::Event) << event;
  }
  EXPECT_EQ(members.Find("NewReading")->arguments.at(0).name, "Position");
}

}  // namespace
}  // namespace morvek
