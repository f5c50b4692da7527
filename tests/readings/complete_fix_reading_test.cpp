// A reading's complete fix (rule set 2): the new fields unknown until given, by name and
// typed; Load_from_NMEA of every sentence kind; XML and Copy_To/Equals that carry them
// between readings and leave every other object, and every reading without them, exactly
// as before.

#include <gtest/gtest.h>

#include <cmath>

#include "morvek/gps_reading.hpp"
#include "readings/host_objects.hpp"
#include "support/expect_error.hpp"
#include "support/nmea_sentences.hpp"

namespace morvek::test {
namespace {

const char* const Extra_Members[] = {"Altitude_MSL",
                                     "Geoid_Separation",
                                     "Fix_Quality",
                                     "Fix_Mode",
                                     "Satellites_Used",
                                     "Satellites_In_View",
                                     "PDOP",
                                     "HDOP",
                                     "VDOP",
                                     "Error_Latitude",
                                     "Error_Longitude",
                                     "Error_Altitude",
                                     "Magnetic_Variation"};

std::shared_ptr<GPS_Reading> Complete_Fix() {
  auto r = GPS_Reading::Create();
  EXPECT_TRUE(r->Load_from_NMEA(
      With_Checksum("GPRMC,123519.400,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W,A"), 2));
  EXPECT_TRUE(r->Load_from_NMEA(
      With_Checksum("GPGGA,123519.400,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"), 2));
  return r;
}

TEST(Complete_Fix_Reading, NewFieldsAreUnknownUntilGivenByNameAndTyped) {
  auto r = GPS_Reading::Create();
  Object_Ref by_name(r);
  for (const char* member : Extra_Members)
    EXPECT_EQ(by_name.Get(member).Type(), Variant_Type::Null) << member;
  EXPECT_FALSE(r->Extras().Any());
  EXPECT_EQ(by_name.Get("Exact_Latitude").Type(), Variant_Type::Double);

  by_name.Put("Altitude_MSL", Variant(12.5));
  by_name.Put("satellites_used", Variant(std::int16_t{7}));
  EXPECT_TRUE(r->Changed());
  EXPECT_EQ(r->Extras().altitude, 12.5);
  EXPECT_EQ(by_name.Get("Satellites_Used").Type(), Variant_Type::Integer);
  by_name.Put("Altitude_MSL", Variant::Null());
  EXPECT_FALSE(r->Extras().altitude);
  Expect_Error(13, [&] { by_name.Put("HDOP", Variant("good")); });
  Expect_Error(6, [&] { by_name.Put("VDOP", Variant(INFINITY)); });

  // The exact coordinates: set exactly, shown as the nearest Singles.
  by_name.Put("Exact_Latitude", Variant(35.733866666666664));
  EXPECT_EQ(r->Latitude(), 35.7338667f);
  EXPECT_EQ(by_name.Get("Exact_Latitude").To_Double(), 35.733866666666664);
  r->Set_Latitude(1.5f);  // a Single set plainly has no other exact value
  EXPECT_EQ(r->Exact_Latitude(), 1.5);
}

TEST(Complete_Fix_Reading, LoadFromNmeaOfEachKindUnderRuleSetTwo) {
  auto r = Complete_Fix();
  EXPECT_TRUE(r->Locked());
  EXPECT_DOUBLE_EQ(r->GMT(), 34416.0 + (12 * 3600 + 35 * 60 + 19.4) / 86400);
  EXPECT_EQ(r->Exact_Latitude(), 2887038.0 / 60000.0);
  EXPECT_EQ(r->Speed(), 22.4f);
  EXPECT_EQ(r->Extras().altitude, 545.4);
  EXPECT_EQ(r->Extras().satellites_used, 8);
  EXPECT_EQ(r->Extras().magnetic_variation, -3.1);
  // A GSA adds its dilutions and mode, a GST its errors; neither moves the time.
  const double gmt = r->GMT();
  EXPECT_TRUE(r->Load_from_NMEA(With_Checksum("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1"), 2));
  EXPECT_TRUE(r->Load_from_NMEA(
      With_Checksum("GPGST,123520.0,0.006,0.023,0.020,273.6,0.023,0.020,0.031"), 2));
  EXPECT_EQ(r->GMT(), gmt);
  EXPECT_EQ(r->Extras().pdop, 2.5);
  EXPECT_EQ(r->Extras().hdop, 1.3);
  EXPECT_EQ(r->Extras().error_altitude, 0.031);
  // A GGA after midnight keeps the date and moves it on.
  EXPECT_TRUE(r->Load_from_NMEA(
      With_Checksum("GPGGA,000001,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"), 2));
  EXPECT_TRUE(r->Load_from_NMEA(
      With_Checksum("GPGGA,235959,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"), 2));
  EXPECT_DOUBLE_EQ(r->GMT(), 34416.0 + 86399.0 / 86400);

  // All or nothing: nothing changes for a sentence that does not place its fix.
  auto before = Complete_Fix();
  for (const std::string& refused :
       {With_Checksum("GPGGA,123520,,,,,1,08,0.9,545.4,M,46.9,M,,"),    // a fix, no position
        With_Checksum("GPRMC,123520,A,4807.038,N,01131.000,E,1,2,,,"),  // no date
        With_Wrong_Checksum("GPGGA,123520,4807.038,N,01131.000,E,1,08,0.9,1,M,2,M,,"),
        std::string("$GPTXT,01,01,02,ANTSTATUS=OK*3B")}) {
    auto r2 = Complete_Fix();
    EXPECT_FALSE(r2->Load_from_NMEA(refused, 2)) << refused;
    Variant other{Object_Ref(before)};
    EXPECT_TRUE(r2->Equals(other)) << refused;
  }
}

TEST(Complete_Fix_Reading, XmlCarriesTheCompleteFixOnlyWhenItIsThere) {
  // A reading without the new fields writes what it always wrote.
  auto plain = GPS_Reading::Create();
  plain->Set_Latitude(35.7339f);
  plain->Set_GMT(36892.52400462963);
  EXPECT_EQ(plain->XML(),
            "<GPS_READING><ID>-1</ID><GMT>1/1/2001 12:34:34 PM</GMT><LATITUDE>35.7339</LATITUDE>"
            "<LONGITUDE>0</LONGITUDE><SPEED>0</SPEED><DIRECTION>0</DIRECTION><LOCKED>False</LOCKED>"
            "</GPS_READING>");

  auto r = Complete_Fix();
  const std::string xml = r->XML();
  EXPECT_NE(xml.find("<GMT>1994-03-23T12:35:19.400Z</GMT>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<LATITUDE>48.1173</LATITUDE>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<LOCKED>True</LOCKED><ALTITUDE>545.4</ALTITUDE><GEOID_SEPARATION>46.9"),
            std::string::npos)
      << xml;
  EXPECT_EQ(xml.find("<PDOP>"), std::string::npos) << "unknown fields are left out";
  auto back = GPS_Reading::Create();
  EXPECT_EQ(back->Load_From_XML(xml).To_Integer(), -1);
  Variant original{Object_Ref(r)};
  EXPECT_TRUE(back->Equals(original));
  EXPECT_EQ(back->GMT(), r->GMT());
  EXPECT_EQ(back->Exact_Longitude(), r->Exact_Longitude());
  // A plain reading read back from its XML keeps no exact values.
  auto plain_back = GPS_Reading::Create();
  plain_back->Load_From_XML(plain->XML());
  EXPECT_FALSE(plain_back->Is_Complete_Fix());
  // Found by the fuzz target: a Single written in its seven-digit form reads back as that
  // Single, not as an exact value of the digits (which the writer would then write).
  auto large = GPS_Reading::Create();
  large->Set_Longitude(-78774728.0f);
  const std::string once = large->XML();
  auto twice = GPS_Reading::Create();
  twice->Load_From_XML(once);
  EXPECT_EQ(twice->XML(), once);
}

TEST(Complete_Fix_Reading, CopyAndEqualsBetweenReadingsAndWithOtherObjects) {
  auto r = Complete_Fix();
  auto copy = GPS_Reading::Create();
  Variant destination{Object_Ref(copy)};
  r->Copy_To(destination);
  EXPECT_EQ(copy->Extras(), r->Extras());
  EXPECT_EQ(copy->Exact_Latitude(), r->Exact_Latitude());
  Variant other{Object_Ref(copy)};
  EXPECT_TRUE(r->Equals(other));
  copy->Set_Extras({});
  EXPECT_FALSE(r->Equals(other)) << "the extras take part between two readings";

  // Any other object: the six members exactly as before, nothing more.
  auto bag = Property_Bag::Make({{"Latitude", Variant()},
                                 {"Longitude", Variant()},
                                 {"Direction", Variant()},
                                 {"Speed", Variant()},
                                 {"GMT", Variant()},
                                 {"Locked", Variant()}});
  Variant host{Object_Ref(bag)};
  r->Copy_To(host);
  EXPECT_EQ(bag->Log(), (std::vector<std::string>{"put Latitude", "put Longitude", "put Direction",
                                                  "put Speed", "put GMT", "put Locked"}));
  bag->Clear_Log();
  EXPECT_TRUE(r->Equals(host));
  EXPECT_EQ(bag->Log().size(), 6u);
}

}  // namespace
}  // namespace morvek::test
