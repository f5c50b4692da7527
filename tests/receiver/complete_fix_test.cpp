// The receiver under rule set 2: one NewReading per epoch with everything the epoch said,
// Unlocked for an epoch without a fix, the satellites in view, and the status display and
// the heartbeat as under the other rule sets. No window is shown.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "morvek/gps.hpp"
#include "receiver/receiver_fixture.hpp"
#include "support/nmea_sentences.hpp"

namespace morvek::test {
namespace {

std::vector<std::string> Cycle(const std::string& time) {
  return {With_Checksum("GPRMC," + time + ",A,4807.038,N,01131.000,E,0.5,45.0,230394,,,A"),
          With_Checksum("GPGGA," + time + ",4807.038,N,01131.000,E,1,05,1.1,545.4,M,46.9,M,,"),
          With_Checksum("GPGSA,A,3,04,05,09,12,65,,,,,,,,2.5,1.1,2.1"),
          With_Checksum("GPGSV,2,1,06,04,45,100,40,05,30,200,38,09,10,300,30,12,60,050,44"),
          With_Checksum("GPGSV,2,2,06,65,20,150,35,30,05,250,")};
}

class Complete_Fix_Receiver : public Receiver_Fixture {
 protected:
  void SetUp() override {
    Receiver_Fixture::SetUp();
    window_->Set_Sentence_Rules(SENTENCE_RULES_COMPLETE_FIX);
  }
  void Feed(const std::vector<std::string>& sentences) {
    for (const std::string& s : sentences) window_->Receive_Text(s + "\r\n");
  }
};

TEST_F(Complete_Fix_Receiver, OneNewReadingPerEpochWithEverythingItSaid) {
  Feed(Cycle("120000.00"));
  EXPECT_TRUE(events_.empty()) << "the first epoch ends with the next one's first sentence";
  Feed(Cycle("120001.00"));
  Feed(Cycle("120002.40"));
  ASSERT_EQ(events_, (std::vector<std::string>{"NewReading", "NewReading", "NewReading"}))
      << "the third epoch ends at its last sentence, once the cycle is known";
  EXPECT_EQ(positions_[0], positions_[2]) << "the live reading, as under every rule set";
  const GPS_Reading& r = Reading();
  EXPECT_TRUE(r.Locked());
  // Milliseconds kept; coordinates the Singles nearest the exact values, which are kept.
  EXPECT_DOUBLE_EQ(r.GMT(), 34416.0 + (12 * 3600 + 2.4) / 86400);
  EXPECT_EQ(r.Exact_Latitude(), 2887038.0 / 60000.0);
  EXPECT_EQ(r.Latitude(), static_cast<float>(2887038.0 / 60000.0));
  EXPECT_EQ(r.Speed(), 0.5f);
  EXPECT_EQ(r.Extras().altitude, 545.4);
  EXPECT_EQ(r.Extras().geoid_separation, 46.9);
  EXPECT_EQ(r.Extras().quality, 1);
  EXPECT_EQ(r.Extras().mode, 3);
  EXPECT_EQ(r.Extras().satellites_used, 5);
  EXPECT_EQ(r.Extras().satellites_in_view, 6);
  EXPECT_EQ(r.Extras().hdop, 1.1);
  EXPECT_EQ(r.Extras().pdop, 2.5);
  EXPECT_EQ(Label("text_Locked"), "Yes");
  EXPECT_EQ(Label("txtLatitude"), " 48.1173");
  // The satellites of the last sky view: GPS and GLONASS (NMEA 65 is GLONASS slot 1).
  const std::vector<Nmea_Satellite>& sky = window_->Satellites();
  ASSERT_EQ(sky.size(), 6u);
  EXPECT_EQ(sky.back().system, Gnss_System::GLONASS);
  EXPECT_EQ(sky.back().id, 1);
  EXPECT_TRUE(sky.back().used);
}

TEST_F(Complete_Fix_Receiver, EpochsWithoutAFixUnlockAndSilenceEndsTheLast) {
  Feed({With_Checksum("GPRMC,120000,V,,,,,,,230394,,,N"),
        With_Checksum("GPGGA,120000,,,,,0,00,99.9,,,,,,")});
  Feed({With_Checksum("GPGGA,120001,4807.038,N,01131.000,E,1,05,1.1,545.4,M,46.9,M,,")});
  EXPECT_EQ(events_, std::vector<std::string>{"Unlocked"});
  EXPECT_EQ(Label("text_Locked"), "No");
  EXPECT_FALSE(Reading().Locked());
  // The receiver falls silent: a second later its open epoch is complete.
  clock_.Advance(0.5);
  EXPECT_EQ(events_.size(), 1u);
  clock_.Advance(1);
  EXPECT_EQ(events_, (std::vector<std::string>{"Unlocked", "NewReading"}));
  EXPECT_EQ(Reading().Extras().altitude, 545.4);
  // The GGA's date is the one the RMC stated before it, carried.
  const double gmt = Reading().GMT();
  EXPECT_NEAR((gmt - std::floor(gmt)) * 86400, 12 * 3600.0 + 1, 1e-4);
  EXPECT_EQ(std::floor(gmt), 34416.0);

  // A receiver that never states a date: this computer's (UTC).
  auto gga_only = detail::Receiver_Window::Create();
  gga_only->Ensure_Loaded();
  gga_only->Set_Sentence_Rules(SENTENCE_RULES_COMPLETE_FIX);
  for (const char* t : {"120000", "120001"})
    gga_only->Parse_Sentence(
        With_Checksum(std::string("GPGGA,") + t + ",4807.038,N,01131.000,E,1,05,1.1,5,M,,M,,"));
  const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
  EXPECT_NEAR(std::floor(gga_only->Reading()->GMT()), today.time_since_epoch().count() + 25569.0,
              1);
  EXPECT_TRUE(gga_only->Reading()->Locked());
}

TEST_F(Complete_Fix_Receiver, StatusAndHeartbeatAsUnderTheOtherRuleSets) {
  clock_.Advance(75);  // no data
  ASSERT_EQ(events_, std::vector<std::string>{"NoData"});
  // A damaged sentence is data but no sign of anything; any other sentence shows the
  // receiver alive (once).
  window_->Parse_Sentence(With_Wrong_Checksum("GPGSA,A,3,04,05,09,12,65,,,,,,,,2.5,1.1,2.1"));
  EXPECT_EQ(Label("text_Locked"), "--");
  window_->Parse_Sentence(With_Checksum("GPGSA,A,3,04,05,09,12,65,,,,,,,,2.5,1.1,2.1"));
  window_->Parse_Sentence(With_Checksum("PGRMZ,246,f,3"));
  EXPECT_EQ(events_, (std::vector<std::string>{"NoData", "Unlocked"}));
  // The simulator's fixed sentence is an epoch of its own on every tick.
  events_.clear();
  window_->Set_Mode(1);
  clock_.Advance(30);
  EXPECT_EQ(events_, (std::vector<std::string>{"NewReading", "NewReading"}));
  EXPECT_EQ(Value_Labels(), Simulator_Labels);
}

TEST(Complete_Fix_GPS, SatellitesByNameAndTheFixAsAValue) {
  Manual_Clock clock{40000.0};
  Message_Loop::Use_Clock(&clock);
  auto gps = GPS::Create();
  Object_Ref by_name(gps);
  by_name.Put("Sentence_Rules", Variant(std::int16_t{2}));
  EXPECT_EQ(by_name.Get("Satellites").To_Object().Get("Count").To_Long(), 0);
  auto window = Receiver_Window_Of(by_name).As<detail::Receiver_Window>();
  for (const char* time : {"120000", "120001"})
    for (const std::string& s : Cycle(time)) window->Parse_Sentence(s);
  Object_Ref sky = by_name.Get("Satellites").To_Object();
  ASSERT_EQ(sky.Get("Count").To_Long(), 6);
  Object_Ref glonass = sky.Get("Item", {Variant("GLONASS 1")}).To_Object();
  EXPECT_EQ(glonass.Get("System").To_String(), "GLONASS");
  EXPECT_EQ(glonass.Get("Elevation").To_Integer(), 20);
  EXPECT_TRUE(glonass.Get("Used").To_Boolean());
  EXPECT_EQ(sky.Get("Item", {Variant("GPS 30")}).To_Object().Get("Signal_Strength").Type(),
            Variant_Type::Null);
  EXPECT_EQ(gps->Current_Fix().extras.altitude, 545.4);
  // Current_Reading copies the complete fix along.
  Object_Ref copy = gps->Current_Reading();
  EXPECT_EQ(copy.Get("Altitude_MSL").To_Double(), 545.4);
  EXPECT_EQ(copy.Get("Exact_Latitude").To_Double(), gps->Current_Fix().latitude);
  gps.reset();
  Message_Loop::Use_Clock(nullptr);
}

}  // namespace
}  // namespace morvek::test
