// Decoding $GPRMC into the current reading: stored fields, labels and events, and what
// each kind of failure leaves behind.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <stdexcept>

#include "receiver/receiver_fixture.hpp"

namespace morvek::test {
namespace {

using Decoder = Receiver_Fixture;

TEST_F(Decoder, SimulatorSentenceStoresTheFixShowsItAndRaisesNewReading) {
  // Moves the clock on first, so that a data time stamped before the sentence cannot equal the one
  // checked at the end.
  clock_.Advance(7);
  window_->Parse_Sentence(Simulator);
  EXPECT_TRUE(Reading().Locked());
  EXPECT_EQ(Reading().GMT(), Simulator_GMT);
  EXPECT_EQ(Reading().Latitude(), Simulator_Latitude);
  EXPECT_EQ(Reading().Longitude(), Simulator_Longitude);
  // Compared exactly, without a tolerance: the parsed text must give the very float that the
  // compiler gives for 12.3f.
  EXPECT_EQ(Reading().Speed(), 12.3f);
  EXPECT_EQ(Reading().Direction(), 180.0f);
  EXPECT_EQ(Value_Labels(), Simulator_Labels);
  EXPECT_EQ(events_, std::vector<std::string>{"NewReading"});
  // The event carries the live reading itself, not a copy.
  EXPECT_EQ(positions_.at(0), window_->Reading());
  EXPECT_EQ(window_->Last_Data_Time(), clock_.Now());
}

TEST_F(Decoder, LoadShowsANewReadingAndThePortState) {
  // The order is latitude, longitude, GMT, direction, lock, speed, and the leading blank belongs
  // to the latitude text. The lock label already reads "Yes" before any sentence has arrived, a
  // starting state on which the test of other sentence types relies.
  EXPECT_EQ(Value_Labels(),
            (std::vector<std::string>{" 0.0000", "0.0000", "1/1/2001", "0", "Yes", "0"}));
  EXPECT_EQ(Label("label_COM_ID"), "COM1:");
  EXPECT_TRUE(Shown("Button_Enable"));
  EXPECT_FALSE(Shown("Button_Disable"));
  EXPECT_EQ(window_->Mode(), 0);
  EXPECT_EQ(window_->No_Data_Timeout(), 60);
  EXPECT_EQ(window_->Settings(), "4800,N,8,1");
}

// What a sentence leaves in a reading that starts from distinct known values.
struct Outcome_Case {
  // Serves both as the printed form of a case and, with every other character turned into an
  // underscore, as its test name. It must therefore stay unique after that replacement.
  const char* what;
  const char* sentence;
  // The test starts from a locked reading, so an expected true looks the same as unchanged; only
  // false proves that the sentence wrote the flag.
  std::optional<bool> locked;  // nullopt: unchanged
  // Says only whether the time moved away from its starting value; exact times are checked in the
  // tests outside the table.
  bool gmt_changes;
  std::optional<float> latitude, longitude, speed, direction;  // nullopt: unchanged
  // Must not be null, since the test builds a std::string from it.
  const char* event;                                           // "" for none
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of the type. A failure then shows the description instead of the raw bytes of the struct.
void PrintTo(const Outcome_Case& c, std::ostream* os) { *os << c.what; }

class Decoder_Outcomes : public Receiver_Fixture,
                         public ::testing::WithParamInterface<Outcome_Case> {};

TEST_P(Decoder_Outcomes, StoresWhatCameBeforeTheFailureAndNothingElse) {
  const Outcome_Case& c = GetParam();
  // A reference to the live reading, so the checks after the parse see what the decoder wrote into
  // it.
  GPS_Reading& r = Reading();
  r.Set_Latitude(1);
  r.Set_Longitude(2);
  r.Set_Speed(3);
  r.Set_Direction(4);
  // GMT counts days, and the valid dates in the table lie far from 100: 1 January 2001 is day
  // 36892. Any stored time therefore shows up as a change.
  r.Set_GMT(100);
  r.Set_Locked(true);
  // Taken after the setters and before the sentence, so the later comparison shows the effect of
  // the sentence alone.
  std::vector<std::string> labels_before = Value_Labels();
  clock_.Advance(5);

  window_->Parse_Sentence(c.sentence);

  EXPECT_EQ(window_->Last_Data_Time(), clock_.Now()) << "every sentence refreshes it";
  EXPECT_EQ(r.Locked(), c.locked.value_or(true));
  EXPECT_EQ(r.GMT() != 100, c.gmt_changes);
  EXPECT_EQ(r.Latitude(), c.latitude.value_or(1));
  EXPECT_EQ(r.Longitude(), c.longitude.value_or(2));
  EXPECT_EQ(r.Speed(), c.speed.value_or(3));
  EXPECT_EQ(r.Direction(), c.direction.value_or(4));
  std::string event = c.event;
  // Compares the whole list, so a second event or one of another kind fails the case too.
  EXPECT_EQ(events_, event.empty() ? std::vector<std::string>{} : std::vector<std::string>{event});
  // Labels are checked for silent and "Unlocked" cases only; a "NewReading" case passes here
  // without a look at its labels.
  if (event.empty()) {
    EXPECT_EQ(Value_Labels(), labels_before) << "no display change";
  } else if (event == "Unlocked") {
    EXPECT_EQ(Value_Labels(), Poor_Signal_Labels);
  }
}

// The simulator's position as magnitudes; the cases give each its sign.
const float Lat = Simulator_Latitude;
// Simulator_Longitude is west and so negative; the minus makes this a positive magnitude. The
// digits are degrees followed by minutes: 07844.867 is 78 + 44.867 / 60, about 78.7478, and
// 3544.032 is about 35.7339. In the table -Lon therefore means west and -Lat south.
const float Lon = -Simulator_Longitude;

// The rows pin the order of storing: lock, time, latitude, longitude, speed, course, then the
// event. A field that fails ends the decoding and keeps what was stored before it, so "unreadable
// longitude" has a new time and latitude but the old speed and no event. Status V stops after the
// time and raises "Unlocked", yet with an empty date it fails before the event and leaves only the
// lock cleared. A hemisphere letter S or W negates the number, so a leading minus with S comes out
// positive.
INSTANTIATE_TEST_SUITE_P(
    Cases, Decoder_Outcomes,
    ::testing::Values(
        Outcome_Case{
            "fewer than three fields", "$GPRMC,123456", std::nullopt, false, {}, {}, {}, {}, ""},
        Outcome_Case{
            "fewer than ten fields", "$GPRMC,123456,A,3544.032,N", true, false, {}, {}, {}, {}, ""},
        Outcome_Case{"status V with every field",
                     "$GPRMC,123456,V,3544.032,N,07844.867,W,012.3,180.0,010101,009.0,W*7B",
                     false,
                     true,
                     {},
                     {},
                     {},
                     {},
                     "Unlocked"},
        Outcome_Case{"status V and empty fields",
                     "$GPRMC,,V,,,,,,,,,,N*53",
                     false,
                     false,
                     {},
                     {},
                     {},
                     {},
                     ""},
        Outcome_Case{"empty date",
                     "$GPRMC,123456,A,3544.032,N,07844.867,W,012.3,180.0,,009.0,W",
                     true,
                     false,
                     {},
                     {},
                     {},
                     {},
                     ""},
        Outcome_Case{"month 13",
                     "$GPRMC,123456,A,3544.032,N,07844.867,W,012.3,180.0,011301,009.0,W",
                     true,
                     false,
                     {},
                     {},
                     {},
                     {},
                     ""},
        Outcome_Case{"empty speed and course",
                     "$GPRMC,123456,A,3544.032,N,07844.867,W,,,010101,,",
                     true,
                     true,
                     Lat,
                     -Lon,
                     {},
                     {},
                     ""},
        Outcome_Case{"empty course",
                     "$GPRMC,123456,A,3544.032,N,07844.867,W,012.3,,010101,,",
                     true,
                     true,
                     Lat,
                     -Lon,
                     12.3f,
                     {},
                     ""},
        Outcome_Case{"unreadable longitude",
                     "$GPRMC,123456,A,3544.032,S,078x44.867,W,012.3,180.0,010101,,",
                     true,
                     true,
                     -Lat,
                     {},
                     {},
                     {},
                     ""},
        Outcome_Case{"latitude degrees beyond 16 bits",
                     "$GPRMC,123456,A,9999999,N,07844.867,W,012.3,180.0,010101,,",
                     true,
                     true,
                     {},
                     {},
                     {},
                     {},
                     ""},
        Outcome_Case{"lower-case hemispheres stay positive",
                     "$GPRMC,123456,A,3544.032,s,07844.867,w,012.3,180.0,010101,,", true, true, Lat,
                     Lon, 12.3f, 180.0f, "NewReading"},
        Outcome_Case{"empty hemispheres stay positive",
                     "$GPRMC,123456,A,3544.032,,07844.867,,0,0,010101", true, true, Lat, Lon, 0.0f,
                     0.0f, "NewReading"},
        Outcome_Case{"leading minus with N", "$GPRMC,123456,A,-3544.032,N,07844.867,E,1,2,010101",
                     true, true, -Lat, Lon, 1.0f, 2.0f, "NewReading"},
        Outcome_Case{"leading minus with S", "$GPRMC,123456,A,-3544.032,S,07844.867,E,1,2,010101",
                     true, true, Lat, Lon, 1.0f, 2.0f, "NewReading"},
        Outcome_Case{"time with a fraction",
                     "$GPRMC,123456.00,A,3544.032,N,07844.867,W,012.3,180.0,010101,009.0,W*7B",
                     true, true, Lat, -Lon, 12.3f, 180.0f, "NewReading"},
        Outcome_Case{"lower-case identifier is another type",
                     "$gprmc,123456,V,3544.032,N,07844.867,W,1,2,010101",
                     std::nullopt,
                     false,
                     {},
                     {},
                     {},
                     {},
                     ""},
        Outcome_Case{"other talker is another type",
                     "$GNRMC,123456,V,3544.032,N,07844.867,W,1,2,010101",
                     std::nullopt,
                     false,
                     {},
                     {},
                     {},
                     {},
                     ""},
        Outcome_Case{"a GGA sentence",
                     "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47",
                     std::nullopt,
                     false,
                     {},
                     {},
                     {},
                     {},
                     ""},
        Outcome_Case{"a bare dollar", "$", std::nullopt, false, {}, {}, {}, {}, ""}),
    [](const ::testing::TestParamInfo<Outcome_Case>& info) {
      // GoogleTest accepts only letters, digits and underscores in a parameter name, so "month 13"
      // becomes "month_13". Two names that end up equal would make the suite abort at
      // registration.
      std::string name;
      // The cast matters because std::isalnum is undefined for a negative char other than EOF.
      for (const char* p = info.param.what; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

// Status V raises its event on each sentence, even when the signal was already poor. Sentences of
// other types differ: they raise it only on leaving the no-data state, as a later test shows.
TEST_F(Decoder, EachStatusVSentenceRaisesUnlockedAgain) {
  const char* v = "$GPRMC,123456,V,3544.032,N,07844.867,W,012.3,180.0,010101,009.0,W*7B";
  window_->Parse_Sentence(v);
  window_->Parse_Sentence(v);
  EXPECT_EQ(events_, (std::vector<std::string>{"Unlocked", "Unlocked"}));
}

TEST_F(Decoder, VAfterAFixKeepsThePositionButTakesLockedAndTime) {
  window_->Parse_Sentence(Simulator);
  // Position, speed and course are well formed and differ from the simulator's, so an unchanged
  // latitude means that status V skipped it, not that it failed to parse.
  window_->Parse_Sentence("$GPRMC,235959,V,1111.111,N,02222.222,E,9,9,311299,,");
  EXPECT_EQ(Reading().Latitude(), Lat);
  EXPECT_FALSE(Reading().Locked());
  // The fraction is 86399 / 86400 of a day. The hexadecimal literal states the double exactly, so
  // the comparison needs no tolerance.
  EXPECT_EQ(Reading().GMT(), 0x1.1d5bfffe7ba37p+15);  // 1999-12-31 23:59:59, 36525.999988425923
  EXPECT_EQ(Value_Labels(), Poor_Signal_Labels);
}

TEST_F(Decoder, OtherSentencesTurnNoDataIntoPoorSignalOnce) {
  const char* gga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47";
  window_->Parse_Sentence(gga);  // status "Yes": nothing
  EXPECT_TRUE(events_.empty());
  // Longer than the default No_Data_Timeout of 60 that the load test checks; a smaller default or
  // a shorter step here has to keep that relation.
  clock_.Advance(75);  // the heartbeat reports no data
  // Asserted rather than expected, because the rest of the test makes sense only from the no-data
  // state.
  ASSERT_EQ(events_, std::vector<std::string>{"NoData"});
  EXPECT_EQ(Value_Labels(), No_Data_Labels);
  window_->Parse_Sentence(gga);
  // The first GGA sentence has already moved the status to poor signal, so this one finds nothing
  // to change and must add no second "Unlocked".
  window_->Parse_Sentence(gga);
  EXPECT_EQ(events_, (std::vector<std::string>{"NoData", "Unlocked"}));
  EXPECT_EQ(Value_Labels(), Poor_Signal_Labels);
}

TEST_F(Decoder, AFailingHostHandlerDoesNotEscapeTheDecoder) {
  // The first of the three handlers is the one for NewReading, which the simulator sentence
  // triggers. The other two stay empty, as this sentence does not need them.
  window_->Set_Events(detail::Receiver_Window::Events{
      [](const std::shared_ptr<GPS_Reading>&) { throw std::runtime_error("host"); }, {}, {}});
  EXPECT_NO_THROW(window_->Parse_Sentence(Simulator));
  // The labels must show the fix although the handler threw.
  EXPECT_EQ(Value_Labels(), Simulator_Labels);
}

TEST_F(Decoder, AbsurdInputNeverThrowsNorChangesTheReading) {
  std::string huge_field = "$GPRMC,123456,A," + std::string(100000, '9') + ",N,1,E,1,1,010101";
  // The explicit length keeps the embedded zero byte; without it the string would end at "$GPRMC".
  // The count of 36 is the 35 characters written plus the literal's own terminating zero.
  std::string nuls("$GPRMC\0,123456,A,1,N,1,E,1,1,010101", 36);
  for (const std::string& s : {huge_field, nuls, std::string("$GPRMC,,,,,,,,,,,,,,,,,,,,,,,,,,")}) {
    EXPECT_NO_THROW(window_->Parse_Sentence(s));
  }
  // Still the value from loading: the run of nines is far too large for the degrees, so its
  // conversion fails before a latitude is stored.
  EXPECT_EQ(Reading().Latitude(), 0.0f);
  EXPECT_TRUE(events_.empty());
}

}  // namespace
}  // namespace morvek::test
