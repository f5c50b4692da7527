// GPS_Reading::Load_from_NMEA under its two rule sets: the sentences of different
// receivers, the Rules argument by name and typed, and the bound on a hostile line.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "morvek/gps_reading.hpp"
#include "readings/reading_peer.hpp"
#include "support/case_names.hpp"
#include "support/count_allocations.hpp"
#include "support/expect_error.hpp"
#include "support/nmea_sentences.hpp"

namespace morvek {
namespace {

using morvek::test::Case_Name;
using morvek::test::Simulator;
using morvek::test::With_Checksum;
using morvek::test::With_Wrong_Checksum;

// The outcome of one load: nullopt when it did not load (the reading then unchanged).
struct Loaded {
  // What Locked() must return after the load. A sentence can load and still leave the reading
  // unlocked, as status V does under both rule sets.
  bool locked;
  float speed, direction;  // 55 and 77 mean "kept": the reading's values before the load
};

// One sentence with its expected outcome under rule set 0 and rule set 1. An outcome of nullopt
// means that Load_from_NMEA returns false.
struct Receiver_Case {
  const char* what;
  std::string sentence;
  std::optional<Loaded> rules_0, rules_1;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's label; without
// it a failure would show the struct as raw bytes.
void PrintTo(const Receiver_Case& c, std::ostream* os) { *os << c.what; }

// The eleven fields after the sentence name, from time to magnetic variation; a case appends the
// mode, and sometimes the navigational status. This must stay above Receiver_Cases, whose
// initializers concatenate it: within one file, such objects are initialized in order of
// definition.
const std::string Fix_Fields = "123519.00,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W";

// The sets part ways on a few points. For an empty speed or course, set 0 refuses the sentence
// while set 1 keeps the old value: with speed 0.012 and no course, set 1 gives 0.012 and 77. Set 1
// refuses a wrong checksum, except in the simulator's sentence, and also a foreign or lower-case
// name, all of which set 0 loads. Mode N unlocks the reading under set 1 only.
const Receiver_Case Receiver_Cases[] = {
    {"GP with mode A", With_Checksum("GPRMC," + Fix_Fields + ",A"), Loaded{true, 22.4f, 84.4f},
     Loaded{true, 22.4f, 84.4f}},
    {"GN multi-constellation", With_Checksum("GNRMC," + Fix_Fields + ",A"),
     Loaded{true, 22.4f, 84.4f}, Loaded{true, 22.4f, 84.4f}},
    {"GA Galileo", With_Checksum("GARMC," + Fix_Fields + ",D"), Loaded{true, 22.4f, 84.4f},
     Loaded{true, 22.4f, 84.4f}},
    {"GL GLONASS", With_Checksum("GLRMC," + Fix_Fields + ",A"), Loaded{true, 22.4f, 84.4f},
     Loaded{true, 22.4f, 84.4f}},
    {"BD BeiDou", With_Checksum("BDRMC," + Fix_Fields + ",A"), Loaded{true, 22.4f, 84.4f},
     Loaded{true, 22.4f, 84.4f}},
    {"empty course at rest",
     With_Checksum("GPRMC,123519.00,A,4807.038,N,01131.000,E,0.012,,230394,,,A"), std::nullopt,
     Loaded{true, 0.012f, 77}},
    {"empty speed", With_Checksum("GPRMC,123519,A,4807.038,N,01131.000,E,,084.4,230394,,,A"),
     std::nullopt, Loaded{true, 55, 84.4f}},
    {"empty speed and course", With_Checksum("GNRMC,123519,A,4807.038,N,01131.000,E,,,230394,,,A"),
     std::nullopt, Loaded{true, 55, 77}},
    {"unreadable course stays a failure",
     With_Checksum("GPRMC,123519,A,4807.038,N,01131.000,E,1.5,x,230394,,,A"), std::nullopt,
     std::nullopt},
    {"bad checksum", With_Wrong_Checksum("GPRMC," + Fix_Fields + ",A"), Loaded{true, 22.4f, 84.4f},
     std::nullopt},
    {"lower-case checksum", With_Checksum("GPRMC," + Fix_Fields + ",A", /*lower_case=*/true),
     Loaded{true, 22.4f, 84.4f}, Loaded{true, 22.4f, 84.4f}},
    {"no checksum", "$GPRMC," + Fix_Fields, Loaded{true, 22.4f, 84.4f}, Loaded{true, 22.4f, 84.4f}},
    {"mode N", With_Checksum("GPRMC," + Fix_Fields + ",N"), Loaded{true, 22.4f, 84.4f},
     Loaded{false, 22.4f, 84.4f}},
    {"status V", With_Checksum("GPRMC,123519,V,4807.038,N,01131.000,E,0,0,230394,,,N"),
     Loaded{false, 0, 0}, Loaded{false, 0, 0}},
    {"NMEA 4.1 navigational status", With_Checksum("GNRMC," + Fix_Fields + ",A,V"),
     Loaded{true, 22.4f, 84.4f}, Loaded{true, 22.4f, 84.4f}},
    // Rule set 0 takes the year from the field's last two characters, here "1F" of "*1F".
    {"date last, before the checksum",
     With_Checksum("GPRMC,123517,A,4807.038,N,01131.000,E,022.4,084.4,230394"), std::nullopt,
     Loaded{true, 22.4f, 84.4f}},
    {"simulator sentence, checksum wrong by design", Simulator, Loaded{true, 12.3f, 180},
     Loaded{true, 12.3f, 180}},
    {"RMC fields under another name", With_Checksum("GPXYZ," + Fix_Fields + ",A"),
     Loaded{true, 22.4f, 84.4f}, std::nullopt},
    {"lower-case talker", With_Checksum("gprmc," + Fix_Fields + ",A"), Loaded{true, 22.4f, 84.4f},
     std::nullopt},
};

class Load_Rules : public ::testing::TestWithParam<Receiver_Case> {};

TEST_P(Load_Rules, EachRuleSetLoadsWhatItAcceptsAndLeavesTheRestUnchanged) {
  const Receiver_Case& c = GetParam();
  for (int rules : {0, 1}) {
    SCOPED_TRACE(rules);
    auto reading = GPS_Reading::Create();
    // None of the sentences carries 55, 77 or latitude 1, so a value that was kept can be told
    // from one that was loaded.
    reading->Set_Speed(55);
    reading->Set_Direction(77);
    reading->Set_Latitude(1);
    // Cleared after the setters, so that Changed() below can only report what the load itself did.
    detail::Reading_Peer::Clear_Changed(*reading);
    const std::optional<Loaded>& expected = rules == 0 ? c.rules_0 : c.rules_1;
    EXPECT_EQ(reading->Load_from_NMEA(c.sentence, rules), expected.has_value());
    // A refused sentence must leave no trace, even when only a late field is at fault and the
    // earlier ones had already been readable.
    if (!expected) {
      EXPECT_FALSE(reading->Changed());
      EXPECT_EQ(reading->Latitude(), 1.0f);
      EXPECT_EQ(reading->Speed(), 55.0f);
      continue;
    }
    EXPECT_EQ(reading->Locked(), expected->locked);
    EXPECT_EQ(reading->Speed(), expected->speed);
    EXPECT_EQ(reading->Direction(), expected->direction);
    // Position and time have no "kept" case: each sentence that loads supplies both, so neither
    // may still hold its starting value.
    EXPECT_NE(reading->Latitude(), 1.0f);
    EXPECT_NE(reading->GMT(), GPS_Reading::Initial_GMT);
  }
}

// GoogleTest requires parameter names to be unique and free of spaces and punctuation, so the
// labels must still differ after Case_Name has turned them into test names.
INSTANTIATE_TEST_SUITE_P(Receivers, Load_Rules, ::testing::ValuesIn(Receiver_Cases),
                         [](const ::testing::TestParamInfo<Receiver_Case>& info) {
                           return Case_Name(info.param.what);
                         });

TEST(Load_from_NMEA_Rules, BothRuleSetsReadTheFieldsAlike) {
  const std::string sentence = With_Checksum("GPRMC," + Fix_Fields + ",A");
  auto gprmc = GPS_Reading::Create(), any = GPS_Reading::Create();
  // The call without a Rules argument uses set 0, so this compares the default with the
  // any-receiver set on a sentence both accept.
  ASSERT_TRUE(gprmc->Load_from_NMEA(sentence));
  ASSERT_TRUE(any->Load_from_NMEA(sentence, SENTENCE_RULES_ANY_RECEIVER));
  EXPECT_EQ(gprmc->GMT(), any->GMT());
  EXPECT_EQ(any->Latitude(), 0x1.80f03cp+5f);   // 48.1173019 (48 + 7.038 / 60 = 48.1173)
  EXPECT_EQ(any->Longitude(), 0x1.70888ap+3f);  // 11.5166674 (11 + 31 / 60 = 11.5166667)
  EXPECT_EQ(gprmc->Latitude(), any->Latitude());
  EXPECT_EQ(gprmc->Longitude(), any->Longitude());
}

TEST(Load_from_NMEA_Rules, TheRulesArgumentByNameAndTyped) {
  // The empty course makes the result reveal which set was applied: set 0 returns false and set 1
  // returns true.
  const std::string gn = With_Checksum("GNRMC,123519,A,4807.038,N,01131.000,E,0.5,,230394,,,A");
  Object_Ref reading = Create_Object("Morvek.GPS_Reading");
  // Left off, or Missing: rule set 0, which needs the course.
  EXPECT_FALSE(reading.Call("Load_from_NMEA", {Variant(gn)}).To_Boolean());
  EXPECT_FALSE(reading.Call("Load_from_NMEA", {Variant(gn), Variant::Missing()}).To_Boolean());
  EXPECT_FALSE(
      reading.Call("Load_from_NMEA", {Variant(gn), Variant(std::int16_t{0})}).To_Boolean());
  Variant loaded = reading.Call("Load_from_NMEA", {Variant(gn), Variant(std::int16_t{1})});
  EXPECT_EQ(loaded.Type(), Variant_Type::Boolean);
  EXPECT_TRUE(loaded.To_Boolean());
  EXPECT_EQ(reading.Get("Speed").To_Single(), 0.5f);
  // Text that reads as a number is converted, so "1" selects set 1 just as the integer does.
  EXPECT_TRUE(reading.Call("Load_from_NMEA", {Variant(gn), Variant("1")}).To_Boolean());
  // Anything but 0, 1 or 2 is refused, and nothing changes.
  for (const Variant& rules :
       {Variant(std::int16_t{3}), Variant(std::int32_t{-1}), Variant(70000.0), Variant(true)}) {
    // 70000 does not fit a 16-bit integer, yet it must give error 5 like the other refused values,
    // not overflow (6).
    test::Expect_Error(5, [&] { reading.Call("Load_from_NMEA", {Variant(gn), rules}); });
  }
  // Text that is not a number fails in conversion, a type mismatch (13), before there is a value
  // to compare with the permitted sets.
  test::Expect_Error(13, [&] { reading.Call("Load_from_NMEA", {Variant(gn), Variant("x")}); });
  EXPECT_EQ(reading.Get("Speed").To_Single(), 0.5f);
  auto typed = GPS_Reading::Create();
  // The typed call checks the range too, with the same error as the call by name.
  test::Expect_Error(5, [&] { typed->Load_from_NMEA(gn, 3); });
  EXPECT_FALSE(typed->Changed());
}

TEST(Load_from_NMEA_Rules, AHundredMegabyteLineOfCommasLoadsNothingAndAllocatesNothing) {
  std::string line = "$GPRMC,123456,A,3544.032,N,07844.867,W,1,2,010101";
  // Reserving the full length first lets both appends fill one buffer instead of growing and
  // copying it. The result is a complete sentence, a million commas, then sevens up to exactly
  // 100,000,000 characters.
  line.reserve(100'000'000);
  line.append(1'000'000, ',');
  line.append(100'000'000 - line.size(), '7');
  auto reading = GPS_Reading::Create();
  for (int rules : {0, 1}) {
    // Counted after the line and the reading exist, so the comparison covers the load alone. A
    // copy of the line, or a list of its million fields, would show up as an allocation.
    const std::size_t before = test::Allocations();
    EXPECT_TRUE(reading->Load_from_NMEA(line, rules));  // its first ten fields are a fix
    EXPECT_EQ(test::Allocations(), before);
  }
  // The name becomes "$xPRMC". Set 1 accepted this same line a moment ago, so the one changed
  // letter is what makes it refuse.
  line[1] = 'x';
  EXPECT_FALSE(reading->Load_from_NMEA(line, 1));
}

}  // namespace
}  // namespace morvek
