// The complete-fix decoder's table of sentence kinds, on sentences as receivers of many
// makers send them (the dialects of NMEA 2.1 to 4.11). Each case names what it catches.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "morvek/nmea.hpp"
#include "support/nmea_sentences.hpp"

namespace morvek::test {
namespace {

using F = Nmea_Update::Field;

Nmea_Update Decoded(const std::string& sentence, Nmea_Kind expected) {
  Nmea_Update u;
  EXPECT_EQ(Decode_Nmea_Sentence(sentence, u), expected) << sentence;
  return u;
}

// Degrees of a ddmm.mmmm text, by hand: the double nearest the decimal value.
double Degrees(double whole, double minutes) { return whole + minutes / 60; }

TEST(Sentence_Decoder, PositionSentencesOfManyReceivers) {
  struct Case {
    const char* what;
    std::string sentence;
    Nmea_Kind kind;
    std::int32_t time_ms;
    bool locked;
    double latitude, longitude;
  };
  const Case cases[] = {
      {"RMC of NMEA 2.1, whole seconds (Garmin)",
       With_Checksum("GPRMC,142216,A,5130.1234,N,00007.5678,W,3.20,271.40,081002,3.1,W"),
       Nmea_Kind::RMC, 51736000, true, Degrees(51, 30.1234), -Degrees(0, 7.5678)},
      {"RMC of NMEA 4.1 with mode and navigational status (u-blox)",
       With_Checksum("GNRMC,003125.00,A,0151.2087,S,03647.8824,E,12.482,95.37,290224,,,A,V"),
       Nmea_Kind::RMC, 1885000, true, -Degrees(1, 51.2087), Degrees(36, 47.8824)},
      {"RMC mode N is no fix whatever the status",
       With_Checksum("GPRMC,081836.25,A,3751.6541,S,14507.3652,E,0.0,,130998,,,N"), Nmea_Kind::RMC,
       29916250, false, -Degrees(37, 51.6541), Degrees(145, 7.3652)},
      {"GGA with milliseconds (SiRF)",
       With_Checksum("GPGGA,225446.125,4916.45,N,12311.12,W,1,08,0.9,545.4,M,46.9,M,,"),
       Nmea_Kind::GGA, 82486125, true, Degrees(49, 16.45), -Degrees(123, 11.12)},
      {"GGA quality 0: no fix", With_Checksum("GPGGA,000001.00,,,,,0,00,99.99,,,,,,"),
       Nmea_Kind::GGA, 1000, false, NAN, NAN},
      {"GNS with one mode letter per system",
       With_Checksum("GNGNS,043539.00,4333.190206,N,00127.618380,E,AAAAN,14,1.3,250.8,50.0,,,V"),
       Nmea_Kind::GNS, 16539000, true, Degrees(43, 33.190206), Degrees(1, 27.61838)},
      {"GLL of NMEA 2.3", With_Checksum("GPGLL,4916.45,N,12311.12,W,225444.5,A,A"), Nmea_Kind::GLL,
       82484500, true, Degrees(49, 16.45), -Degrees(123, 11.12)},
      {"GLL status V", With_Checksum("GPGLL,4916.45,N,12311.12,W,225444,V,N"), Nmea_Kind::GLL,
       82484000, false, Degrees(49, 16.45), -Degrees(123, 11.12)},
      {"a leap second stays in its minute",
       With_Checksum("GPRMC,235960,A,0000.0000,N,00000.0000,E,0,0,311216,,"), Nmea_Kind::RMC,
       86399999, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Nmea_Update u = Decoded(c.sentence, c.kind);
    EXPECT_TRUE(u.Has(F::Time));
    EXPECT_EQ(u.time_ms, c.time_ms);
    ASSERT_TRUE(u.Has(F::Status));
    EXPECT_EQ(*u.fix.locked, c.locked);
    if (std::isnan(c.latitude)) {
      EXPECT_FALSE(u.Has(F::Position));
    } else {
      ASSERT_TRUE(u.Has(F::Position));
      // Exact: the decimal value to the double's last bit or so (one rounding by hand).
      EXPECT_NEAR(*u.fix.latitude, c.latitude, 1e-13);
      EXPECT_NEAR(*u.fix.longitude, c.longitude, 1e-13);
    }
  }
}

TEST(Sentence_Decoder, CoordinatesAreTheDoubleNearestTheirDigits) {
  // 3544.032 minutes is 35 + 44.032 / 60 = 35.733866666...; the Single nearest it is what
  // a reading shows (the 32-bit steps of the receiver's rules are up to 2 ulps off).
  Nmea_Update u = Decoded(With_Checksum("GPGLL,3544.032,N,07844.867,W,123456,A"), Nmea_Kind::GLL);
  EXPECT_EQ(*u.fix.latitude, 2144032.0 / 60000.0);
  EXPECT_EQ(*u.fix.longitude, -4724867.0 / 60000.0);
  EXPECT_EQ(static_cast<float>(*u.fix.latitude), 35.7338667f);
}

TEST(Sentence_Decoder, TheExtraFieldsOfEachKind) {
  Nmea_Update gga =
      Decoded(With_Checksum("GPGGA,123519,4807.038,N,01131.000,E,2,08,0.9,545.4,M,46.9,M,3.2,0120"),
              Nmea_Kind::GGA);
  EXPECT_EQ(gga.fix.extras.quality, 2);
  EXPECT_EQ(gga.fix.extras.satellites_used, 8);
  EXPECT_EQ(gga.fix.extras.hdop, 0.9);
  EXPECT_EQ(gga.fix.extras.altitude, 545.4);
  EXPECT_EQ(gga.fix.extras.geoid_separation, 46.9);

  Nmea_Update rmc =
      Decoded(With_Checksum("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W"),
              Nmea_Kind::RMC);
  EXPECT_EQ(rmc.year, 1994);
  EXPECT_EQ(rmc.month, 3);
  EXPECT_EQ(rmc.day, 23);
  EXPECT_EQ(rmc.fix.speed, 22.4f);
  EXPECT_EQ(rmc.fix.direction, 84.4f);
  EXPECT_EQ(rmc.fix.extras.magnetic_variation, -3.1);

  // VTG with its unit letters, and the older form without them.
  for (const std::string& vtg : {With_Checksum("GPVTG,054.7,T,034.4,M,005.5,N,010.2,K,A"),
                                 With_Checksum("GPVTG,054.7,034.4,005.5,010.2")}) {
    Nmea_Update u = Decoded(vtg, Nmea_Kind::VTG);
    EXPECT_EQ(u.fix.direction, 54.7f) << vtg;
    EXPECT_EQ(u.fix.speed, 5.5f) << vtg;
  }
  EXPECT_FALSE(Decoded(With_Checksum("GPVTG,,T,,M,,N,,K,N"), Nmea_Kind::VTG).Has(F::Speed));

  Nmea_Update zda = Decoded(With_Checksum("GPZDA,201530.00,04,07,2002,00,00"), Nmea_Kind::ZDA);
  EXPECT_EQ(zda.time_ms, 72930000);
  EXPECT_EQ(zda.year, 2002);
  EXPECT_TRUE(zda.Has(F::Date));

  Nmea_Update gst = Decoded(
      With_Checksum("GPGST,172814.0,0.006,0.023,0.020,273.6,0.023,0.020,0.031"), Nmea_Kind::GST);
  EXPECT_EQ(gst.fix.extras.error_latitude, 0.023);
  EXPECT_EQ(gst.fix.extras.error_longitude, 0.020);
  EXPECT_EQ(gst.fix.extras.error_altitude, 0.031);

  Nmea_Update pgrmz = Decoded(With_Checksum("PGRMZ,246,f,3"), Nmea_Kind::PGRMZ);
  EXPECT_DOUBLE_EQ(*pgrmz.fix.extras.altitude, 246 * 0.3048);
  EXPECT_EQ(Decoded(With_Checksum("GPGBS,015509.00,-0.031,-0.186,0.219,19,0.000,-0.354,6.972"),
                    Nmea_Kind::GBS)
                .time_ms,
            6909000);
}

TEST(Sentence_Decoder, SatellitesUsedAndInViewWithTheirSystems) {
  // NMEA 2.3 GSA: twelve slots, then the three DOPs.
  Nmea_Update gsa =
      Decoded(With_Checksum("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1"), Nmea_Kind::GSA);
  EXPECT_EQ(gsa.fix.extras.mode, 3);
  EXPECT_EQ(gsa.fix.extras.pdop, 2.5);
  EXPECT_EQ(gsa.fix.extras.hdop, 1.3);
  EXPECT_EQ(gsa.fix.extras.vdop, 2.1);
  EXPECT_EQ(gsa.used_count, 5);
  EXPECT_EQ(gsa.used_system, Gnss_System::GPS);
  // NMEA 4.10: a GN talker and a system id after the DOPs (2: GLONASS).
  Nmea_Update gsa410 =
      Decoded(With_Checksum("GNGSA,A,3,65,67,80,81,82,88,,,,,,,1.2,0.7,1.0,2"), Nmea_Kind::GSA);
  EXPECT_EQ(gsa410.used_system, Gnss_System::GLONASS);
  EXPECT_EQ(gsa410.fix.extras.pdop, 1.2);
  EXPECT_EQ(gsa410.fix.extras.vdop, 1.0);
  EXPECT_EQ(Decoded(With_Checksum("GPGSA,A,1,,,,,,,,,,,,,,,"), Nmea_Kind::GSA).fix.locked, false);

  // GSV: four satellites, an empty signal strength (not tracked), a signal id (4.10).
  Nmea_Update gsv =
      Decoded(With_Checksum("GLGSV,3,1,10,65,03,111,00,66,15,270,,80,01,010,35,88,06,292,40,1"),
              Nmea_Kind::GSV);
  EXPECT_EQ(gsv.sky_messages, 3);
  EXPECT_EQ(gsv.sky_number, 1);
  EXPECT_EQ(gsv.fix.extras.satellites_in_view, 10);
  ASSERT_EQ(gsv.satellite_count, 4);
  EXPECT_EQ(gsv.satellites[0].system, Gnss_System::GLONASS);
  EXPECT_EQ(gsv.satellites[0].id, 1);  // NMEA 65 is GLONASS slot 1
  EXPECT_EQ(gsv.satellites[0].elevation, 3);
  EXPECT_EQ(gsv.satellites[0].azimuth, 111);
  EXPECT_EQ(gsv.satellites[1].snr, std::nullopt);
  EXPECT_EQ(gsv.satellites[3].id, 24);
  // The last message of a group may carry fewer than four.
  Nmea_Update last = Decoded(With_Checksum("GPGSV,3,3,09,32,39,241,42"), Nmea_Kind::GSV);
  EXPECT_EQ(last.satellite_count, 1);

  // Satellite numbers of each system, as gpsd names them.
  struct Number {
    const char* talker;
    int nmea;
    Gnss_System system;
    int id;
  };
  for (Number n :
       {Number{"GP", 5, Gnss_System::GPS, 5}, Number{"GP", 46, Gnss_System::SBAS, 133},
        Number{"GP", 70, Gnss_System::GLONASS, 6}, Number{"GN", 81, Gnss_System::GLONASS, 17},
        Number{"GP", 195, Gnss_System::QZSS, 3}, Number{"BD", 7, Gnss_System::BeiDou, 7},
        Number{"GN", 207, Gnss_System::BeiDou, 7}, Number{"GB", 40, Gnss_System::BeiDou, 40},
        Number{"GA", 12, Gnss_System::Galileo, 12}, Number{"GN", 312, Gnss_System::Galileo, 12}}) {
    Nmea_Update u = Decoded(With_Checksum(std::string(n.talker) + "GSV,1,1,01," +
                                          std::to_string(n.nmea) + ",10,100,30"),
                            Nmea_Kind::GSV);
    ASSERT_EQ(u.satellite_count, 1) << n.talker << n.nmea;
    EXPECT_EQ(u.satellites[0].system, n.system) << n.talker << n.nmea;
    EXPECT_EQ(u.satellites[0].id, n.id) << n.talker << n.nmea;
  }
}

TEST(Sentence_Decoder, RefusedSentencesAndUnreadableFields) {
  Nmea_Update u;
  for (std::string refused : {
           With_Wrong_Checksum("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"),
           std::string("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"),  // no "$"
           With_Checksum("GPGGA,123519,4807.038,N,01131.000,E"),  // too few fields
           With_Checksum("GPXYZ,1,2,3"),                          // no kind of the table
           With_Checksum("gpgga,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"),
           With_Checksum("GPRMC,123519,X,4807.038,N,01131.000,E,1,2,230394,,"),  // status X
           With_Checksum("GPGSV,2,3,08"),                                        // message 3 of 2
           std::string("!AIVDM,1,1,,B,177KQJ5000G?tO`K>RA1wUbN0TKH,0*5C"),
           std::string(""),
       }) {
    EXPECT_EQ(Decode_Nmea_Sentence(refused, u), Nmea_Kind::None) << refused;
    EXPECT_EQ(u.set, 0u) << refused;
  }
  // Without a checksum, and with a line end left on, a sentence decodes.
  EXPECT_EQ(Decode_Nmea_Sentence("$GPGLL,4916.45,N,12311.12,W,225444,A\r\n", u), Nmea_Kind::GLL);
  // A field that does not read is left unset; the rest of the sentence stands.
  Nmea_Update partial =
      Decoded(With_Checksum("GPGGA,123519,48x7.038,N,01131.000,E,1,08,0.9,high,M,46.9,M,,"),
              Nmea_Kind::GGA);
  EXPECT_FALSE(partial.Has(F::Position));
  EXPECT_FALSE(partial.Has(F::Altitude));
  EXPECT_TRUE(partial.Has(F::Geoid));
  // A speed or course beyond a Single's range is no value (found by the fuzz target: the
  // reading's setter refused it halfway through a load).
  Nmea_Update huge = Decoded(With_Checksum("GPRMC,123519,A,4807.038,N,01131.000,E,1e39,5" +
                                           std::string(40, '0') + ",230394,,"),
                             Nmea_Kind::RMC);
  EXPECT_FALSE(huge.Has(F::Course));
  // Placeholder positions of receivers without a fix (minutes of 60 and more, latitudes
  // beyond 90) are no position.
  EXPECT_FALSE(Decoded(With_Checksum("GPRMC,000102,V,8960.000000,N,00000.0000,E,0,0,050180,,"),
                       Nmea_Kind::RMC)
                   .Has(F::Position));
  EXPECT_FALSE(Decoded(With_Checksum("GPRMC,000102,V,36000.0000,N,72000.0000,E,0,0,050180,,"),
                       Nmea_Kind::RMC)
                   .Has(F::Position));
  // Longer than NMEA's 82 characters (GSV with a signal id, many decimals).
  std::string longer = With_Checksum(
      "GPGGA,123519.123,4807.038123456,N,01131.000123456,E,1,12,0.9,545.4,M,46.9,M,1.0,0000");
  ASSERT_GT(longer.size(), 82u);
  EXPECT_TRUE(Decoded(longer, Nmea_Kind::GGA).Has(F::Position));
}

TEST(Sentence_Decoder, KindNamesAndFields) {
  EXPECT_EQ(Nmea_Kind_Name(Nmea_Kind::GSV), "GSV");
  EXPECT_EQ(Gnss_System_Name(Gnss_System::BeiDou), "BeiDou");
  EXPECT_EQ(Nmea_Kind_Of("$GNGNS,1,2"), Nmea_Kind::GNS);
  EXPECT_EQ(Nmea_Kind_Of("$GPRMCX,1"), Nmea_Kind::None);
  EXPECT_EQ(Nmea_Field("$GPRMC,1,,3*7B", 2), "");
  EXPECT_EQ(Nmea_Field("$GPRMC,1,,3*7B", 3), "3");
  EXPECT_EQ(Nmea_Field("$GPRMC,1", 5), "");
}

}  // namespace
}  // namespace morvek::test
