// GPS_Reading reached by member name, as a host binds late: kinds of values, optional
// and out arguments, and the errors for wrong kinds and unknown members.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "geodesy/conversions.hpp"
#include "morvek/gps_reading.hpp"
#include "readings/host_objects.hpp"
#include "support/expect_error.hpp"

namespace morvek {
namespace {

using test::Error_Number_Of;
using test::Hold;
using test::Property_Bag;

// The two Puts already mark the reading as changed, so tests that look at the changed flag create
// their object directly instead.
Object_Ref New_Reading(float latitude = 0, float longitude = 0) {
  Object_Ref r = Create_Object("Morvek.GPS_Reading");
  r.Put("Latitude", Variant(latitude));
  r.Put("Longitude", Variant(longitude));
  return r;
}

TEST(ReadingMembers, PropertiesByNameIgnoringCase) {
  Object_Ref r = Create_Object("Morvek.GPS_Reading");
  r.Put("latitude", Variant(35.5));  // a Double narrows to Single
  r.Put("LONGITUDE", Variant(std::int16_t{-78}));
  r.Put("Speed", Variant("12.5"));
  r.Put("Direction", Variant(std::int32_t{400}));
  // The month comes first: 1 January 2001 is day 36892, so 2 January at 6 in the morning is 36893
  // plus a quarter of a day, 36893.25.
  r.Put("GMT", Variant("1/2/2001 6:00:00 AM"));
  r.Put("Locked", Variant("True"));
  const Variant latitude = r.Get("Latitude");
  EXPECT_EQ(latitude.Type(), Variant_Type::Single);
  EXPECT_EQ(latitude.To_Single(), 35.5f);
  EXPECT_EQ(r.Get("Longitude").To_Single(), -78.0f);
  EXPECT_EQ(r.Get("Speed").To_Single(), 12.5f);
  EXPECT_EQ(r.Get("Direction").To_Single(), 400.0f);
  const Variant gmt = r.Get("gmt");
  // The text given above was converted when it was stored, so the property returns a Date. The
  // same holds for Locked, which was set from text and returns a Boolean.
  EXPECT_EQ(gmt.Type(), Variant_Type::Date);
  EXPECT_DOUBLE_EQ(gmt.To_Date(), 36893.25);
  EXPECT_EQ(r.Get("Locked").Type(), Variant_Type::Boolean);
  EXPECT_TRUE(r.Get("Locked").To_Boolean());
  const Variant id = r.Get("Id");
  EXPECT_EQ(id.Type(), Variant_Type::Long);
  EXPECT_EQ(id.To_Long(), -1);
  EXPECT_TRUE(r.As<GPS_Reading>()->Changed());
}

TEST(ReadingMembers, WrongKindsAndUnknownMembers) {
  Object_Ref r = Create_Object("Morvek.GPS_Reading");
  // The cases share one reading and run in order, which lets the check after the loop cover the
  // failed Puts together. The error tells the causes apart: 13 for a wrong kind, 94 for Null, 6
  // for a number too large for a Single, 438 for an unknown or read-only member, 5 for a missing
  // argument and 91 for an absent object.
  const struct {
    const char* what;
    std::function<void()> call;
    std::int32_t error;
  } cases[] = {
      {"text latitude", [&] { r.Put("Latitude", Variant("north")); }, 13},
      {"null speed", [&] { r.Put("Speed", Variant::Null()); }, 94},
      {"huge direction", [&] { r.Put("Direction", Variant(1e300)); }, 6},
      {"text date", [&] { r.Put("GMT", Variant("yesterday")); }, 13},
      {"text locked", [&] { r.Put("Locked", Variant("maybe")); }, 13},
      {"object latitude", [&] { r.Put("Latitude", Variant(r)); }, 13},
      {"id is read-only", [&] { r.Put("Id", Variant(std::int32_t{4})); }, 438},
      {"unknown member", [&] { r.Get("Altitude"); }, 438},
      {"no argument", [&] { r.Call("Bearing_To"); }, 5},
      {"empty A", [&] { r.Call("Distance_To", {Variant()}); }, 91},
      {"number A", [&] { r.Call("VMG", {Variant(1.0f)}); }, 13},
      {"text metric",
       [&] {
         // The first argument is a valid reading, so the error can come only from the metric.
         r.Call("Distance_To", {Variant(r), Variant("far")});
       },
       13},
      {"metric 0",
       [&] {
         // Zero converts to a number without trouble but selects no metric, so it has an error of
         // its own instead of a type mismatch.
         r.Call("Distance_To", {Variant(r), Variant(std::int32_t{0})});
       },
       error_number::Invalid_Metric},
      {"foreign DOM", [&] { r.Call("Load_from_XMLDOM", {Variant(New_Reading())}); }, 13},
      {"empty DOM", [&] { r.Call("Load_from_XMLDOM", {Variant()}); }, 91},
  };
  for (const auto& c : cases) EXPECT_EQ(Error_Number_Of(c.call), c.error) << c.what;
  EXPECT_FALSE(r.As<GPS_Reading>()->Changed());  // no failed Put stored anything
}

TEST(ReadingMembers, OptionalMetricsMayBeOmittedOrMissing) {
  Object_Ref here = New_Reading(0, 0);
  Variant there = Variant(New_Reading(1, 1));
  const float great_circle = here.Call("Distance_To", {there}).To_Single();
  // A Missing marker has the same effect as leaving the argument off the end of the call.
  EXPECT_EQ(here.Call("Distance_To", {there, Variant::Missing()}).To_Single(), great_circle);
  // Metric 4 adds the differences in latitude and longitude: from (0, 0) to (1, 1) that is 1 + 1 =
  // 2 degrees, turned into miles. The metric may be an Integer as well as a Long.
  EXPECT_EQ(here.Call("Distance_To", {there, Variant(std::int16_t{4})}).To_Single(),
            detail::Degrees_To_Miles(2));
  // The time estimate is worked out from a speed, and a new reading has speed 0.
  here.Put("Speed", Variant(60.0f));
  const std::int32_t default_ete = here.Call("ETE", {there}).To_Long();
  EXPECT_EQ(here.Call("ETE", {there, Variant::Missing(), Variant::Missing()}).To_Long(),
            default_ete);
  // Missing keeps the place of the middle argument, so that the metric can be given in the third
  // position.
  const Variant by_city_block =
      here.Call("ETE", {there, Variant::Missing(), Variant(std::int32_t{4})});
  EXPECT_EQ(by_city_block.Type(), Variant_Type::Long);
  // Two degrees in miles divided by 60 gives hours, and 3600 turns them into seconds. The result
  // is rounded to a whole number, not cut off.
  EXPECT_EQ(by_city_block.To_Long(),
            static_cast<std::int32_t>(std::nearbyint(detail::Degrees_To_Miles(2) / 60.0 * 3600)));
}

TEST(ReadingMembers, OutArgumentsAreWrittenAsSingles) {
  // The observer stands still and the target, one degree to the east, heads east at 10. The motion
  // lies wholly along the line between them, so one component is 0 and the other is the full 10.
  Object_Ref observer = New_Reading(0, 0);
  Object_Ref target = New_Reading(0, 1);
  target.Put("Speed", Variant(10.0f));
  target.Put("Direction", Variant(90.0f));
  // The arguments are a named list so that the results can be read from it after the call. The old
  // contents do not matter: Empty and text are both replaced by Singles.
  Args rates{Variant(target), Variant(), Variant("old")};
  observer.Call("Relative_Motion_Components", rates);
  EXPECT_EQ(rates[1].Type(), Variant_Type::Single);
  EXPECT_EQ(rates[1].To_Single(), 0.0f);
  EXPECT_EQ(rates[2].To_Single(), 10.0f);
  // Against an observer at rest, the relative velocity is the target's own speed and direction, 10
  // and 90.
  Args velocity{Variant(target), Variant(), Variant()};
  observer.Call("relative_velocity", velocity);
  EXPECT_EQ(velocity[1].Type(), Variant_Type::Single);
  EXPECT_EQ(velocity[1].To_Single(), 10.0f);
  EXPECT_EQ(velocity[2].To_Single(), 90.0f);
  // Out arguments are not optional; leaving them out is an invalid call.
  EXPECT_EQ(Error_Number_Of([&] { observer.Call("Relative_Velocity", {Variant(target)}); }), 5);
}

TEST(ReadingMembers, OutArgumentWrittenBeforeAFailureStays) {
  auto bag = Property_Bag::Make({{"Direction", Variant(90.0f)}, {"Speed", Variant(10.0f)}});
  // The first two reads succeed and the third raises error 5, which lands after the first result
  // is written but before the second. A caller cannot take the out arguments as unchanged when the
  // call fails.
  bag->Fail_After_Reads(2);
  Args args{Hold(bag), Variant("untouched"), Variant("untouched")};
  EXPECT_EQ(Error_Number_Of([&] { New_Reading().Call("Relative_Motion_Components", args); }), 5);
  EXPECT_EQ(args[1].Type(), Variant_Type::Single);
  EXPECT_EQ(args[2].To_String(), "untouched");
}

TEST(ReadingMembers, NavigationAndRecordMethodsByName) {
  Object_Ref here = New_Reading(0, 0);
  Object_Ref there = New_Reading(1, 1);
  const Variant bearing = here.Call("Bearing_To", {Variant(there)});
  EXPECT_EQ(bearing.Type(), Variant_Type::Single);
  // Equal steps in latitude and longitude give exactly 45. A great-circle heading between these
  // positions would be slightly less, so the bearing works on plain degree differences.
  EXPECT_EQ(bearing.To_Single(), 45.0f);
  EXPECT_EQ(here.Call("VMG", {Variant(there)}).Type(), Variant_Type::Single);
  // A host object with just a position is enough for a bearing, and its coordinates may be
  // Doubles.
  Variant host_place = Hold(Property_Bag::Position(Variant(1.0), Variant(1.0)));
  EXPECT_EQ(here.Call("Bearing_To", {host_place}).To_Single(), 45.0f);
  EXPECT_EQ(here.Call("Equals", {Variant(there)}).To_Boolean(), false);
  // Copies from here to there, so the second position becomes (0, 0) and the comparison that gave
  // False above now gives True.
  here.Call("Copy_To", {Variant(there)});
  const Variant same = here.Call("Equals", {Variant(there)});
  EXPECT_EQ(same.Type(), Variant_Type::Boolean);
  EXPECT_TRUE(same.To_Boolean());
}

TEST(ReadingMembers, XmlByName) {
  Object_Ref r = New_Reading(1.5f, 2.5f);
  const std::string xml = r.Get("XML").To_String();
  Object_Ref other = Create_Object("Morvek.GPS_Reading");
  // The kind of the result depends on the outcome: success is the Integer -1, while the refused
  // text below gives a Boolean False. Both convert to the expected truth value, but a caller that
  // checks the kind has to allow for either.
  const Variant loaded = other.Call("Load_From_XML", {Variant(xml)});
  EXPECT_EQ(loaded.Type(), Variant_Type::Integer);
  EXPECT_EQ(loaded.To_Integer(), -1);
  EXPECT_TRUE(other.Call("Equals", {Variant(r)}).To_Boolean());
  // The element is never closed, so the text is not well-formed XML. This is reported through the
  // return value and not as an error.
  const Variant refused = other.Call("Load_From_XML", {Variant("<GPS_READING>")});
  EXPECT_EQ(refused.Type(), Variant_Type::Boolean);
  EXPECT_FALSE(refused.To_Boolean());
  Object_Ref document = Create_Object("Morvek.XML_Document");
  document.Call("loadXML", {Variant(xml)});
  // Loading from a parsed document reports success as a Boolean, unlike loading the same XML from
  // text.
  const Variant from_dom = other.Call("Load_from_XMLDOM", {Variant(document)});
  EXPECT_EQ(from_dom.Type(), Variant_Type::Boolean);
  EXPECT_TRUE(from_dom.To_Boolean());
}

}  // namespace
}  // namespace morvek
