// Geocoded_Event fields, the changed flag, Copy_To and Equals (no database involved).

#include "morvek/geocoded_event.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "morvek/error.hpp"
#include "morvek/gps_reading.hpp"
#include "support/database_test.hpp"
#include "support/expect_error.hpp"

namespace morvek::test {
namespace {

// Exercises events in memory through two routes: typed setters on the event itself, and access by
// member name through Object_Ref, where values pass as Variants and are converted or refused. Most
// tests build fresh events, change them, then look at the fields, the changed flag or the error
// number raised. The reading behind GPS is a separate object held by reference, so the tests
// distinguish replacing that reference from altering the reading it leads to. Copying shares the
// reading, while comparison looks at its contents.
TEST(Geocoded_Event_Fields, NewEventHoldsInitialValuesAndItsOwnReading) {
  auto event = Geocoded_Event::Create();
  EXPECT_EQ(event->Id(), -1);
  EXPECT_EQ(event->Name(), "");
  EXPECT_EQ(event->Observer(), "");
  EXPECT_EQ(event->Notes(), "");
  EXPECT_EQ(event->Event_Type(), 0);
  EXPECT_FALSE(event->Changed());
  // Asserted rather than expected, because the next checks dereference the reading.
  ASSERT_TRUE(event->GPS());
  EXPECT_EQ(event->GPS()->Id(), -1);
  EXPECT_EQ(event->GPS()->GMT(), GPS_Reading::Initial_GMT);
  EXPECT_NE(Geocoded_Event::Create()->GPS(), event->GPS());  // not shared between events
}

// Every setter marks the event changed, also with an unchanged value; a change made
// through the reading does not.
TEST(Geocoded_Event_Fields, SettersMarkChangedReadingChangesDoNot) {
  // Members are set by name so that one loop can cover setters of different argument types.
  struct Case {
    const char* member;
    Variant value;
  };
  // The empty Name and the zero Event_Type equal a new event's initial values, so these cases show
  // that the flag does not depend on a difference.
  const Case cases[] = {{"Name", Variant("")},
                        {"Notes", Variant("n")},
                        {"Observer", Variant("Ann")},
                        {"Event_Type", Variant(std::int16_t{0})}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    // A fresh event for each case, since a flag left set by an earlier case would hide a setter
    // that fails to mark it.
    auto event = Geocoded_Event::Create();
    Object_Ref(event).Put(c.member, c.value);
    EXPECT_TRUE(event->Changed());
  }
  auto event = Geocoded_Event::Create();
  event->GPS()->Set_Latitude(12.0f);
  EXPECT_FALSE(event->Changed());
  Object_Ref(event).Put_Ref("GPS", Object_Ref(GPS_Reading::Create()));
  EXPECT_TRUE(event->Changed());
}

TEST(Geocoded_Event_Fields, ByNameConversionsAndTheGpsReference) {
  Object_Ref event = Create_Object("Morvek.Geocoded_Event");
  // Text is converted to the member's own type: "12" is read back as the Integer 12.
  event.Put("Event_Type", Variant("12"));
  EXPECT_EQ(event.Get("Event_Type").Type(), Variant_Type::Integer);
  EXPECT_EQ(event.Get("Event_Type").To_Integer(), 12);
  // Event_Type is 16 bits wide with a maximum of 32767, so 40000 must raise an error instead of
  // wrapping to a negative number.
  EXPECT_EQ(Error_Number_Of([&] { event.Put("Event_Type", Variant(std::int32_t{40000})); }),
            error_number::Overflow);
  EXPECT_EQ(Error_Number_Of([&] { event.Put("Name", Variant::Null()); }),
            error_number::Invalid_Use_Of_Null);

  // The getter hands out the held reading itself; the setter holds what it is given.
  auto reading = GPS_Reading::Create();
  event.Put_Ref("GPS", Object_Ref(reading));
  EXPECT_EQ(event.Get("GPS").To_Object(), Object_Ref(reading));
  // Only a reading fits; Nothing is accepted.
  EXPECT_EQ(Error_Number_Of([&] { event.Put_Ref("GPS", Create_Object("Morvek.Geocoded_Event")); }),
            error_number::Type_Mismatch);
  // The refused assignment leaves the earlier reading in place.
  EXPECT_EQ(event.Get("GPS").To_Object(), Object_Ref(reading));
  event.Put_Ref("GPS", Object_Ref());
  EXPECT_TRUE(event.Get("GPS").To_Object().Is_Nothing());
}

TEST(Geocoded_Event_Copy, CopiesFieldsSharesTheReadingKeepsId) {
  auto source = Geocoded_Event::Create();
  source->Set_Name("Big pothole");
  source->Set_Observer("Ann");
  source->Set_Event_Type(3);
  source->Set_Notes("lane 2");
  source->GPS()->Set_Latitude(35.7f);
  auto destination = Geocoded_Event::Create();
  Variant target{Object_Ref(destination)};
  source->Copy_To(target);
  EXPECT_EQ(destination->Name(), "Big pothole");
  EXPECT_EQ(destination->Observer(), "Ann");
  EXPECT_EQ(destination->Event_Type(), 3);
  EXPECT_EQ(destination->Notes(), "lane 2");
  // Compares references, not contents: after the copy, a change made through either event's
  // reading is seen by both.
  EXPECT_EQ(destination->GPS(), source->GPS());
  EXPECT_EQ(destination->Id(), -1);
  EXPECT_TRUE(destination->Changed());

  // An empty reading reference is passed on as it is.
  source->Set_GPS(nullptr);
  // The destination still holds the shared reading from the first copy, so this shows that an
  // empty reference replaces it instead of being skipped.
  source->Copy_To(target);
  EXPECT_EQ(destination->GPS(), nullptr);
  Variant nothing{Object_Ref()};
  EXPECT_EQ(Error_Number_Of([&] { source->Copy_To(nothing); }), error_number::Object_Not_Set);
}

TEST(Geocoded_Event_Equals, ComparesTypeObserverNotesAndReading) {
  // Each call builds a new event with its own reading, so two results can be equal only if
  // readings are compared by content.
  auto make = [] {
    auto e = Geocoded_Event::Create();
    e->Set_Name("a");
    e->Set_Observer("Ann");
    e->Set_Event_Type(3);
    e->Set_Notes("n");
    e->GPS()->Set_Speed(1.5f);
    return e;
  };
  // Each change is applied to one of two otherwise equal events; lambdas without captures convert
  // to this plain function pointer.
  struct Case {
    const char* what;
    void (*change)(Geocoded_Event&);
    bool equal;
  };
  // Name is the one differing field that still gives equality. Text is compared with letter case,
  // and speed without tolerance: nextafter gives the closest float above 1.5, about 1.50000012.
  const Case cases[] = {
      {"identical", [](Geocoded_Event&) {}, true},
      {"name differs", [](Geocoded_Event& e) { e.Set_Name("b"); }, true},
      {"observer letter case", [](Geocoded_Event& e) { e.Set_Observer("ann"); }, false},
      {"notes differ", [](Geocoded_Event& e) { e.Set_Notes("N"); }, false},
      {"type differs", [](Geocoded_Event& e) { e.Set_Event_Type(4); }, false},
      {"reading speed last bit",
       [](Geocoded_Event& e) { e.GPS()->Set_Speed(std::nextafter(1.5f, 2.0f)); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto mine = make();
    auto other = make();
    c.change(*other);
    Variant other_ref{Object_Ref(other)};
    EXPECT_EQ(mine->Equals(other_ref), c.equal);
  }
  // A stored identifier takes no part either: a copy equals its source.
  auto copy = Geocoded_Event::Create();
  Variant copy_ref{Object_Ref(copy)};
  // The copy shares the reading of this temporary source, so the comparison below uses another
  // make() to have a distinct reading with the same speed.
  make()->Copy_To(copy_ref);
  EXPECT_TRUE(make()->Equals(copy_ref));
}

TEST(Geocoded_Event_Equals, EmptyReadingOrMissingMembersRaise) {
  auto event = Geocoded_Event::Create();
  Variant other{Object_Ref(Geocoded_Event::Create())};
  // The empty reading is on the event doing the comparing; the other one keeps its own.
  event->Set_GPS(nullptr);
  EXPECT_EQ(Error_Number_Of([&] { event->Equals(other); }), error_number::Object_Not_Set);
  auto with_reading = Geocoded_Event::Create();
  Variant reading{Object_Ref(GPS_Reading::Create())};  // has no Observer
  EXPECT_EQ(Error_Number_Of([&] { with_reading->Equals(reading); }),
            error_number::Member_Not_Found);
}

}  // namespace
}  // namespace morvek::test
