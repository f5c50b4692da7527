// GPS_Reading::Load_from_NMEA: a whole $GPRMC-shaped sentence loads or nothing changes.

#include <gtest/gtest.h>

#include <cmath>

#include "morvek/gps_reading.hpp"
#include "readings/reading_peer.hpp"
#include "support/nmea_sentences.hpp"

namespace morvek {
namespace {

using test::Simulator;

TEST(Load_from_NMEA, LoadsEveryFieldWithTheReceiversConversions) {
  auto reading = GPS_Reading::Create();
  // The sentence carries no id, so the 7 must survive the load.
  detail::Reading_Peer::Set_Id(*reading, 7);
  // Cleared last, so that Changed() at the end is the load's doing and not that of the set-up.
  detail::Reading_Peer::Clear_Changed(*reading);
  EXPECT_TRUE(reading->Load_from_NMEA(Simulator));
  EXPECT_TRUE(reading->Locked());
  EXPECT_EQ(reading->GMT(), test::Simulator_GMT);
  EXPECT_EQ(reading->Latitude(), test::Simulator_Latitude);
  EXPECT_EQ(reading->Longitude(), test::Simulator_Longitude);
  EXPECT_EQ(reading->Speed(), 12.3f);
  EXPECT_EQ(reading->Direction(), 180.0f);
  EXPECT_EQ(reading->Id(), 7);
  EXPECT_TRUE(reading->Changed());
}

TEST(Load_from_NMEA, TheSentenceNameIsNotExaminedAndStatusVLoadsUnlocked) {
  auto reading = GPS_Reading::Create();
  // South and west give negative degrees: 0100.000,S is 1 degree and 0 minutes, hence -1.
  EXPECT_TRUE(reading->Load_from_NMEA("$GNRMC,000000,V,0100.000,S,00200.000,E,0,0,311299,,"));
  EXPECT_FALSE(reading->Locked());
  EXPECT_EQ(reading->Latitude(), -1.0f);
  EXPECT_EQ(reading->Longitude(), 2.0f);
  // The same reading is loaded again, so the lock must go from off to on. The date may also be the
  // last field, with no commas after it.
  EXPECT_TRUE(reading->Load_from_NMEA("anything,000000,A,0100.000,N,00200.000,W,0,0,311299"));
  EXPECT_TRUE(reading->Locked());
  EXPECT_EQ(reading->Longitude(), -2.0f);
}

// After the empty and cut-off texts come empty fields, a month of 32, an hour of 99, a latitude
// out of range and a speed too large for a float.
TEST(Load_from_NMEA, ASentenceThatDoesNotFullyConvertChangesNothing) {
  for (const char* text :
       {"", "$GPRMC", "$GPRMC,123456,A,3544.032,N,07844.867,W,012.3,180.0",
        "$GPRMC,,V,,,,,,,,,,N*53", "$GPRMC,123456,A,3544.032,N,07844.867,W,,,010101,,",
        "$GPRMC,123456,A,3544.032,N,07844.867,W,012.3,180.0,013201,,",
        "$GPRMC,993456,A,3544.032,N,07844.867,W,012.3,180.0,010101,,",
        "$GPRMC,123456,A,9999999,N,07844.867,W,012.3,180.0,010101,,",
        "$GPRMC,123456,A,3544.032,N,07844.867,W,1e999,180.0,010101,,"}) {
    auto reading = GPS_Reading::Create();
    EXPECT_FALSE(reading->Load_from_NMEA(text)) << text;
    EXPECT_FALSE(reading->Changed()) << text;
    EXPECT_EQ(reading->GMT(), GPS_Reading::Initial_GMT) << text;
    EXPECT_FALSE(reading->Locked()) << text;
    // In several cases the latitude itself is good (3544.032 is about 35.73 degrees) and a later
    // field fails, so storing fields as they are read would show here.
    EXPECT_EQ(reading->Latitude(), 0.0f) << text;
  }
}

TEST(Load_from_NMEA, ByNameReturnsABooleanAndLeavesTheArgument) {
  Object_Ref reading = Create_Object("Morvek.GPS_Reading");
  // A named Args, not a temporary, so that the argument can be inspected after the call.
  Args args{Variant(Simulator)};
  Variant loaded = reading.Call("Load_from_NMEA", args);
  EXPECT_EQ(loaded.Type(), Variant_Type::Boolean);
  EXPECT_TRUE(loaded.To_Boolean());
  EXPECT_EQ(args[0].To_String(), Simulator);
  EXPECT_FALSE(reading.Call("Load_from_NMEA", {Variant("$GPRMC,1")}).To_Boolean());
  // Still the speed from the first load: the refused sentence did not reset it.
  EXPECT_EQ(reading.Get("Speed").To_Single(), 12.3f);
}

}  // namespace
}  // namespace morvek
