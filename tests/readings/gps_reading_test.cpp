// The reading record: initial state, setters and the changed flag, Copy_To and Equals.
#include "morvek/gps_reading.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "readings/host_objects.hpp"
#include "readings/reading_peer.hpp"
#include "support/expect_error.hpp"

namespace morvek {
namespace {

using test::Error_Number_Of;
using test::Hold;
using test::Property_Bag;

// Each field gets a value different from its initial one, so a copy or comparison that skipped a
// field would show up. The GMT value 36892.5 is noon on 1 January 2001.
std::shared_ptr<GPS_Reading> Sample_Reading() {
  auto r = GPS_Reading::Create();
  r->Set_Latitude(35.7339f);
  r->Set_Longitude(-78.7478f);
  r->Set_Direction(271.5f);
  r->Set_Speed(12.25f);
  r->Set_GMT(36892.5);
  r->Set_Locked(true);
  return r;
}

// A bag with every member Copy_To assigns and Equals reads.
std::shared_ptr<Property_Bag> Reading_Like_Bag() {
  // The values start Empty, so after Copy_To a kind found in the bag can come only from the
  // assignment.
  return Property_Bag::Make({{"Latitude", Variant()},
                             {"Longitude", Variant()},
                             {"Direction", Variant()},
                             {"Speed", Variant()},
                             {"GMT", Variant()},
                             {"Locked", Variant()}});
}

TEST(GpsReadingRecord, NewReadingHasInitialValuesAndIsUnchanged) {
  auto r = GPS_Reading::Create();
  EXPECT_EQ(r->Id(), -1);
  EXPECT_EQ(r->Latitude(), 0.0f);
  EXPECT_EQ(r->Longitude(), 0.0f);
  EXPECT_EQ(r->Speed(), 0.0f);
  EXPECT_EQ(r->Direction(), 0.0f);
  EXPECT_EQ(r->GMT(), 36892.0);  // 1 January 2001 00:00:00
  EXPECT_FALSE(r->Locked());
  EXPECT_FALSE(r->Changed());
}

TEST(GpsReadingRecord, CreatableByNameAsTheTypedClass) {
  Object_Ref ref = Create_Object("Morvek.GPS_Reading");
  ASSERT_TRUE(ref.As<GPS_Reading>());
  EXPECT_EQ(ref.Get("Id").To_Long(), -1);
  // The class name is matched without regard to case, and each creation gives a new object.
  EXPECT_NE(Create_Object("morvek.gps_reading").Get_Object(), ref.Get_Object());
}

// The setters are given the initial values on purpose. Changed records that a setter ran, not that
// the value became different.
TEST(GpsReadingRecord, EverySetterMarksChangedEvenWithTheSameValue) {
  const std::function<void(GPS_Reading&)> setters[] = {
      [](GPS_Reading& r) { r.Set_Latitude(0); },  [](GPS_Reading& r) { r.Set_Longitude(0); },
      [](GPS_Reading& r) { r.Set_Speed(0); },     [](GPS_Reading& r) { r.Set_Direction(0); },
      [](GPS_Reading& r) { r.Set_GMT(36892.0); }, [](GPS_Reading& r) { r.Set_Locked(false); },
  };
  for (const auto& set : setters) {
    // A fresh reading for each setter keeps the flag raised by one from hiding another that fails
    // to raise it.
    auto r = GPS_Reading::Create();
    set(*r);
    EXPECT_TRUE(r->Changed());
  }
}

TEST(GpsReadingRecord, ValuesAreStoredUnchanged) {
  auto r = GPS_Reading::Create();
  // Nothing is wrapped or clamped: a direction of 400 stays 400 and does not become 40, and speeds
  // and dates may be negative. Code that reads these fields cannot assume a range.
  r->Set_Direction(400.0f);
  r->Set_Latitude(200.0f);
  r->Set_Longitude(-720.5f);
  r->Set_Speed(-3.0f);
  r->Set_GMT(-1.25);
  EXPECT_EQ(r->Direction(), 400.0f);
  EXPECT_EQ(r->Latitude(), 200.0f);
  EXPECT_EQ(r->Longitude(), -720.5f);
  EXPECT_EQ(r->Speed(), -3.0f);
  EXPECT_EQ(r->GMT(), -1.25);
}

TEST(GpsReadingRecord, ResetReturnsToTheInitialValues) {
  auto r = Sample_Reading();
  detail::Reading_Peer::Set_Id(*r, 12);
  detail::Reading_Peer::Reset(*r);
  Variant fresh = Hold(GPS_Reading::Create());
  // Equals looks at neither the identifier nor the changed flag, so those two are checked
  // separately below.
  EXPECT_TRUE(r->Equals(fresh));
  EXPECT_EQ(r->Id(), -1);
  EXPECT_FALSE(r->Changed());
}

TEST(GpsReadingCopyTo, CopiesTheSixValuesAndKeepsTheDestinationId) {
  auto source = Sample_Reading();
  detail::Reading_Peer::Set_Id(*source, 3);
  auto destination = GPS_Reading::Create();
  detail::Reading_Peer::Set_Id(*destination, 9);
  // Clearing the flag first means that the Changed check below can pass only if Copy_To raised it.
  detail::Reading_Peer::Clear_Changed(*destination);
  Variant d = Hold(destination);
  // The Variant refers to the destination object and does not hold a copy of it, so the results
  // can be read through the typed pointer afterwards.
  source->Copy_To(d);
  EXPECT_EQ(destination->Id(), 9);
  EXPECT_TRUE(destination->Changed());
  EXPECT_EQ(destination->Latitude(), 35.7339f);
  EXPECT_EQ(destination->GMT(), 36892.5);
  EXPECT_TRUE(destination->Locked());
  Variant s = Hold(source);
  EXPECT_TRUE(source->Equals(d));
  EXPECT_TRUE(destination->Equals(s));
  EXPECT_EQ(source->Id(), 3);
}

TEST(GpsReadingCopyTo, AssignsByNameInOrderWithTheFieldKinds) {
  auto source = Sample_Reading();
  auto bag = Reading_Like_Bag();
  Variant d = Hold(bag);
  source->Copy_To(d);
  // A host object can observe the order of the assignments, so the order is part of the behaviour:
  // changing it in Copy_To would fail here.
  EXPECT_EQ(bag->Log(), (std::vector<std::string>{"put Latitude", "put Longitude", "put Direction",
                                                  "put Speed", "put GMT", "put Locked"}));
  // Each value arrives in the kind of its field, so GMT reaches the host as a Date and not as a
  // plain Double.
  EXPECT_EQ(bag->Value("Latitude").Type(), Variant_Type::Single);
  EXPECT_EQ(bag->Value("Speed").Type(), Variant_Type::Single);
  EXPECT_EQ(bag->Value("GMT").Type(), Variant_Type::Date);
  EXPECT_EQ(bag->Value("Locked").Type(), Variant_Type::Boolean);
  EXPECT_EQ(bag->Value("Direction").To_Single(), 271.5f);
}

TEST(GpsReadingCopyTo, MissingMemberFailsAndKeepsEarlierAssignments) {
  auto point_like = Property_Bag::Make(
      {{"Latitude", Variant()}, {"Longitude", Variant()}, {"Name", Variant("x")}});
  Variant d = Hold(point_like);
  // Latitude and longitude are assigned first, and the third assignment, Direction, finds no
  // member. There is no rollback, so a failed copy leaves the destination partly updated.
  EXPECT_EQ(Error_Number_Of([&] { Sample_Reading()->Copy_To(d); }), 438);
  EXPECT_EQ(point_like->Value("Latitude").To_Single(), 35.7339f);
  EXPECT_EQ(point_like->Value("Longitude").To_Single(), -78.7478f);
}

TEST(GpsReadingArguments, NonObjectsAreRefused) {
  const struct {
    Variant argument;
    std::int32_t error;
  } cases[] = {
      {Variant(), 91},                 // Empty: object not set
      {Variant(Object_Ref()), 91},     // Nothing
      {Variant(std::int32_t{5}), 13},  // a number
      {Variant("reading"), 13},        // text
      {Variant::Null(), 13},
  };
  auto r = GPS_Reading::Create();
  // Taking each case by value gives the calls a Variant that is not const. An absent object,
  // whether Empty or Nothing, gives 91, while a value of another kind, Null included, gives 13.
  for (auto c : cases) {
    EXPECT_EQ(Error_Number_Of([&] { r->Copy_To(c.argument); }), c.error);
    EXPECT_EQ(Error_Number_Of([&] { r->Equals(c.argument); }), c.error);
  }
}

TEST(GpsReadingEquals, ComparesEachFieldExactly) {
  // nextafter moves a Single by the smallest possible step, so a comparison with any tolerance
  // would miss these changes. GMT moves by one second, 1/86400 of a day.
  const std::function<void(GPS_Reading&)> changes[] = {
      [](GPS_Reading& r) { r.Set_Latitude(std::nextafter(r.Latitude(), 100.0f)); },
      [](GPS_Reading& r) { r.Set_Longitude(std::nextafter(r.Longitude(), 100.0f)); },
      [](GPS_Reading& r) { r.Set_Direction(std::nextafter(r.Direction(), 0.0f)); },
      [](GPS_Reading& r) { r.Set_Speed(std::nextafter(r.Speed(), 100.0f)); },  // last bit
      [](GPS_Reading& r) { r.Set_GMT(r.GMT() + 1.0 / 86400); },
      [](GPS_Reading& r) { r.Set_Locked(!r.Locked()); },
  };
  for (const auto& change : changes) {
    auto a = Sample_Reading();
    auto b = Sample_Reading();
    Variant other = Hold(b);
    EXPECT_TRUE(a->Equals(other));
    // The Variant already made from b sees this change, because it refers to the same object. The
    // pair was equal just before, so the one changed field causes the mismatch.
    change(*b);
    EXPECT_FALSE(a->Equals(other));
  }
}

TEST(GpsReadingEquals, IgnoresIdAndChangedFlag) {
  auto a = Sample_Reading();
  auto b = Sample_Reading();
  // The identifier and the flag now differ between two readings whose six values are the same.
  detail::Reading_Peer::Set_Id(*b, 77);
  detail::Reading_Peer::Clear_Changed(*b);
  Variant other = Hold(b);
  EXPECT_TRUE(a->Equals(other));
}

TEST(GpsReadingEquals, ReadsAllSixEvenAfterAMismatch) {
  auto bag = Reading_Like_Bag();
  // Set leaves no entry in the bag's log, so the log below holds just the reads made by Equals.
  // The six reads follow the order in which Copy_To assigns, and the mismatch in the first does
  // not cut them short.
  bag->Set("Latitude", Variant(1.0f));  // differs at once
  Variant other = Hold(bag);
  EXPECT_FALSE(GPS_Reading::Create()->Equals(other));
  EXPECT_EQ(bag->Log(), (std::vector<std::string>{"get Latitude", "get Longitude", "get Direction",
                                                  "get Speed", "get GMT", "get Locked"}));
}

TEST(GpsReadingEquals, HostValuesOfOtherKindsCompareAsNumbers) {
  auto bag = Reading_Like_Bag();
  // Long, Double and Integer zeros match the Single zeros of a new reading, so values are compared
  // as numbers and their kinds need not agree.
  bag->Set("Latitude", Variant(std::int32_t{0}));
  bag->Set("Longitude", Variant(0.0));
  bag->Set("Direction", Variant(std::int16_t{0}));
  bag->Set("Speed", Variant(0.0f));
  bag->Set("GMT", Variant::Date(36892.0));
  bag->Set("Locked", Variant(false));
  Variant other = Hold(bag);
  EXPECT_TRUE(GPS_Reading::Create()->Equals(other));
  // The comparison yields False here and raises no error, whereas putting Null into a reading's
  // Speed does fail.
  bag->Set("Speed", Variant::Null());  // a Null comparison counts as False
  EXPECT_FALSE(GPS_Reading::Create()->Equals(other));
}

TEST(GpsReadingEquals, PointLikeObjectWithoutDirectionRaisesMemberNotFound) {
  // Both coordinates match those of a new reading, so the error comes from the missing Direction
  // and not from a difference in position.
  Variant point = Hold(Property_Bag::Position(Variant(0.0f), Variant(0.0f)));
  EXPECT_EQ(Error_Number_Of([&] { GPS_Reading::Create()->Equals(point); }), 438);
}

}  // namespace
}  // namespace morvek
