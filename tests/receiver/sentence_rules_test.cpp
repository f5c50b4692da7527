// The receiver's sentence rule sets: what rule set 0 (the receiver's own rules) and rule
// set 1 (any receiver) each make of the sentences of different receivers, and
// GPS.Sentence_Rules as a property.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/text_forms.hpp"
#include "morvek/error.hpp"
#include "morvek/gps.hpp"
#include "morvek/serial_ports.hpp"
#include "receiver/receiver_fixture.hpp"
#include "support/case_names.hpp"
#include "support/expect_error.hpp"
#include "support/nmea_sentences.hpp"

namespace morvek::test {
namespace {

// The fix fields of a u-blox-like receiver on the move (NMEA 2.3 form without the mode).
const std::string Fix = "123519.00,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W";

// What a sentence leaves in a reading that starts at Latitude 1, Speed 55, Direction 77,
// Locked True, GMT 100.
struct Outcome {
  const char* event;  // "NewReading", "Unlocked" or "" (none)
  bool locked;
  bool position_stored;
  float speed, direction;  // 55 and 77: kept
};
const Outcome Nothing{"", true, false, 55, 77};
const Outcome Full_Fix{"NewReading", true, true, 22.4f, 84.4f};

struct Rules_Case {
  const char* what;
  std::string sentence;
  Outcome rules_0, rules_1;
};

void PrintTo(const Rules_Case& c, std::ostream* os) { *os << c.what; }

const Rules_Case Rules_Cases[] = {
    {"GP with mode A", With_Checksum("GPRMC," + Fix + ",A"), Full_Fix, Full_Fix},
    {"GN multi-constellation", With_Checksum("GNRMC," + Fix + ",A"), Nothing, Full_Fix},
    {"GA Galileo", With_Checksum("GARMC," + Fix + ",A"), Nothing, Full_Fix},
    {"GL GLONASS", With_Checksum("GLRMC," + Fix + ",D"), Nothing, Full_Fix},
    {"BD BeiDou", With_Checksum("BDRMC," + Fix + ",A"), Nothing, Full_Fix},
    {"GN without a fix", With_Checksum("GNRMC,123519,V,,,,,,,230394,,,N"), Nothing,
     Outcome{"Unlocked", false, false, 55, 77}},
    // Rule set 0 stores up to the failing field and shows nothing.
    {"empty course at rest",
     With_Checksum("GPRMC,123519,A,4807.038,N,01131.000,E,0.012,,230394,,,A"),
     Outcome{"", true, true, 0.012f, 77}, Outcome{"NewReading", true, true, 0.012f, 77}},
    {"empty speed", With_Checksum("GPRMC,123519,A,4807.038,N,01131.000,E,,084.4,230394,,,A"),
     Outcome{"", true, true, 55, 77}, Outcome{"NewReading", true, true, 55, 84.4f}},
    {"unreadable course stays a failure",
     With_Checksum("GNRMC,123519,A,4807.038,N,01131.000,E,1.5,x,230394,,,A"), Nothing,
     Outcome{"", true, true, 1.5f, 77}},
    {"bad checksum", With_Wrong_Checksum("GPRMC," + Fix + ",A"), Full_Fix, Nothing},
    {"lower-case checksum", With_Checksum("GPRMC," + Fix + ",A", /*lower_case=*/true), Full_Fix,
     Full_Fix},
    {"no checksum", "$GPRMC," + Fix, Full_Fix, Full_Fix},
    {"mode N", With_Checksum("GPRMC," + Fix + ",N"), Full_Fix,
     Outcome{"Unlocked", false, false, 55, 77}},
    {"NMEA 4.1 navigational status", With_Checksum("GPRMC," + Fix + ",A,V"), Full_Fix, Full_Fix},
    {"simulator sentence, checksum wrong by design", Simulator,
     Outcome{"NewReading", true, true, 12.3f, 180}, Outcome{"NewReading", true, true, 12.3f, 180}},
    {"a GGA sentence", With_Checksum("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,,M,,"),
     Nothing, Nothing},
};

class Rule_Sets : public Receiver_Fixture, public ::testing::WithParamInterface<Rules_Case> {};

TEST_P(Rule_Sets, EachRuleSetDecodesWhatItAccepts) {
  const Rules_Case& c = GetParam();
  for (int rules : {0, 1}) {
    SCOPED_TRACE(rules);
    window_->Set_Sentence_Rules(rules);
    GPS_Reading& r = Reading();
    r.Set_Latitude(1);
    r.Set_Speed(55);
    r.Set_Direction(77);
    r.Set_Locked(true);
    r.Set_GMT(100);
    events_.clear();
    clock_.Advance(1);

    window_->Parse_Sentence(c.sentence);

    const Outcome& o = rules == 0 ? c.rules_0 : c.rules_1;
    EXPECT_EQ(window_->Last_Data_Time(), clock_.Now()) << "every sentence counts as data";
    std::string event = o.event;
    EXPECT_EQ(events_,
              event.empty() ? std::vector<std::string>{} : std::vector<std::string>{event});
    EXPECT_EQ(r.Locked(), o.locked);
    EXPECT_EQ(r.Latitude() != 1.0f, o.position_stored);
    EXPECT_EQ(r.Speed(), o.speed);
    EXPECT_EQ(r.Direction(), o.direction);
    if (event == "NewReading") {
      EXPECT_EQ(Label("text_Locked"), "Yes");
      EXPECT_EQ(Label("text_speed"), detail::Format_Single(o.speed));
      EXPECT_EQ(Label("txtHeading"), detail::Format_Single(o.direction));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Receivers, Rule_Sets, ::testing::ValuesIn(Rules_Cases),
                         [](const ::testing::TestParamInfo<Rules_Case>& info) {
                           return Case_Name(info.param.what);
                         });

using Rule_Set_One = Receiver_Fixture;

TEST_F(Rule_Set_One, ABadChecksumKeepsNoDataAwayButChangesNothingElse) {
  const std::string bad_gga =
      With_Wrong_Checksum("GPGGA,123519,4807.038,N,01131.000,E,1,08,,,M,,M,,");
  window_->Set_Sentence_Rules(1);
  clock_.Advance(75);
  ASSERT_EQ(events_, std::vector<std::string>{"NoData"});
  // While no data is shown, a corrupt sentence is no sign of life for the display...
  window_->Parse_Sentence(bad_gga);
  EXPECT_EQ(Value_Labels(), No_Data_Labels);
  EXPECT_EQ(events_, std::vector<std::string>{"NoData"});
  // ...but it is data for the timing: no NoData while it keeps coming.
  for (int second = 0; second < 150; ++second) {
    clock_.Advance(1);
    window_->Parse_Sentence(bad_gga);
  }
  EXPECT_EQ(events_, std::vector<std::string>{"NoData"});
  // Under rule set 0 the same sentence turns no data into poor signal.
  clock_.Advance(75);
  window_->Set_Sentence_Rules(0);
  window_->Parse_Sentence(bad_gga);
  EXPECT_EQ(events_, (std::vector<std::string>{"NoData", "NoData", "Unlocked"}));
}

TEST_F(Rule_Set_One, TheSimulatorRaisesItsFixEveryTick) {
  window_->Set_Sentence_Rules(1);
  window_->Set_Mode(1);
  clock_.Advance(45);
  EXPECT_EQ(events_, (std::vector<std::string>{"NewReading", "NewReading", "NewReading"}));
  EXPECT_EQ(Value_Labels(), Simulator_Labels);
}

TEST(GPS_Sentence_Rules, APropertyOfItsOwnThatOnlyTakesZeroOneOrTwo) {
  Manual_Clock clock;
  Message_Loop::Use_Clock(&clock);
  auto gps = GPS::Create();
  Object_Ref by_name(gps);
  EXPECT_EQ(gps->Sentence_Rules(), 0);
  Variant got = by_name.Get("Sentence_Rules");
  EXPECT_EQ(got.Type(), Variant_Type::Integer);
  EXPECT_EQ(got.To_Integer(), 0);
  by_name.Put("sentence_rules", Variant(std::int32_t{1}));
  EXPECT_EQ(gps->Sentence_Rules(), SENTENCE_RULES_ANY_RECEIVER);
  for (const Variant& bad :
       {Variant(std::int16_t{3}), Variant(std::int16_t{-1}), Variant(70000.0), Variant(true)}) {
    Expect_Error(5, [&] { by_name.Put("Sentence_Rules", bad); });
  }
  Expect_Error(13, [&] { by_name.Put("Sentence_Rules", Variant("any")); });
  Expect_Error(5, [&] { gps->Set_Sentence_Rules(3); });
  EXPECT_EQ(gps->Sentence_Rules(), 1) << "refused values keep the old one";
  // Reading it loads nothing; the load, Mode and the port leave it as it is.
  auto window = Receiver_Window_Of(by_name).As<detail::Receiver_Window>();
  EXPECT_FALSE(window->Loaded());
  Serial_Ports::Assign(1, "/nonexistent/ttyS0");
  gps->Set_Mode(GPS_MODE_SIMULATOR);
  gps->Enable();
  gps->Set_CommPort(2);
  gps->Set_Settings("9600,N,8,1");
  gps->Disable();
  Serial_Ports::Clear(1);
  EXPECT_TRUE(window->Loaded());
  EXPECT_EQ(gps->Sentence_Rules(), 1);
  // Each GPS object has its own.
  EXPECT_EQ(GPS::Create()->Sentence_Rules(), 0);
  // A GN fix reaches the host's handlers.
  int fixes = 0;
  gps->Connect({[&](const std::shared_ptr<GPS_Reading>&) { ++fixes; }, {}, {}});
  window->Parse_Sentence(With_Checksum("GNRMC,101010.00,A,5230.0,N,01322.5,E,0.012,,150323,,,A"));
  EXPECT_EQ(fixes, 1);
  EXPECT_NEAR(gps->Latitude(), 52.5f, 1e-5);
  gps.reset();
  Message_Loop::Use_Clock(nullptr);
}

}  // namespace
}  // namespace morvek::test
