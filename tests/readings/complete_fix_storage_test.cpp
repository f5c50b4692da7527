// The complete fix in GPS_READINGS on every engine: its columns (schema version 2) hold
// each field or Null, the exact coordinates go into LATITUDE and LONGITUDE, and a
// database without the columns keeps working for readings without the fields and
// refuses, naming the upgrade, to save one with them.

#include <gtest/gtest.h>

#include "morvek/error.hpp"
#include "morvek/gps_reading.hpp"
#include "support/engine_test.hpp"
#include "support/nmea_sentences.hpp"

namespace morvek {
namespace {

const char* const Columns[] = {"ALTITUDE",
                               "GEOID_SEPARATION",
                               "FIX_QUALITY",
                               "FIX_MODE",
                               "SATELLITES_USED",
                               "SATELLITES_IN_VIEW",
                               "PDOP",
                               "HDOP",
                               "VDOP",
                               "ERROR_LATITUDE",
                               "ERROR_LONGITUDE",
                               "ERROR_ALTITUDE",
                               "MAGNETIC_VARIATION"};

std::shared_ptr<GPS_Reading> Complete_Fix() {
  auto r = GPS_Reading::Create();
  EXPECT_TRUE(r->Load_from_NMEA(
      test::With_Checksum("GPRMC,123519.400,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W,A"),
      2));
  EXPECT_TRUE(r->Load_from_NMEA(
      test::With_Checksum("GPGGA,123519.400,4807.0381,N,01131.0001,E,1,08,0.9,545.4,M,46.9,M,,"),
      2));
  return r;
}

class Complete_Fix_Storage : public test::Engine_Test {};

TEST_P(Complete_Fix_Storage, TheCompleteFixRoundTripsAndUnknownFieldsAreNull) {
  Use_Current_Schema();
  auto r = Complete_Fix();
  ASSERT_TRUE(r->Save());
  EXPECT_EQ(Db().Rows("SELECT ALTITUDE, FIX_QUALITY, PDOP, MAGNETIC_VARIATION FROM GPS_READINGS"),
            "545.4|1|NULL|-3.1");
  auto back = GPS_Reading::Create();
  back->Load_by_Id(r->Id());
  Variant original{Object_Ref(r)};
  EXPECT_TRUE(back->Equals(original));
  EXPECT_EQ(back->Extras(), r->Extras());
  EXPECT_EQ(back->Exact_Latitude(), r->Exact_Latitude());
  EXPECT_EQ(back->GMT(), r->GMT());
  EXPECT_FALSE(back->Changed());
  // A field made unknown again is Null in its row.
  back->Set_Extras({});
  back->Save();
  EXPECT_EQ(Db().Text("SELECT count(*) FROM GPS_READINGS WHERE ALTITUDE IS NULL"), "1");
}

TEST_P(Complete_Fix_Storage, ADatabaseWithoutTheColumnsRefusesOnlyWhatItCannotHold) {
  // The test's database is version 1: GPS_READINGS has none of the columns.
  for (const char* column : Columns)
    EXPECT_THROW(Db().Exec(std::string("SELECT ") + column + " FROM GPS_READINGS"),
                 std::runtime_error)
        << column;
  // Everything it did before still works.
  auto plain = GPS_Reading::Create();
  plain->Set_Latitude(35.5f);
  ASSERT_TRUE(plain->Save());
  auto loaded = GPS_Reading::Create();
  loaded->Load_by_Id(plain->Id());
  EXPECT_EQ(loaded->Latitude(), 35.5f);
  EXPECT_FALSE(loaded->Extras().Any());
  // Exact coordinates fit the coordinate columns as they are.
  auto exact = GPS_Reading::Create();
  exact->Set_Exact_Latitude(48.11730166666667);
  ASSERT_TRUE(exact->Save());
  // A reading with the new fields is refused, with the upgrade named; nothing is saved.
  auto r = Complete_Fix();
  try {
    r->Save();
    ADD_FAILURE() << "saved";
  } catch (const Error& e) {
    EXPECT_EQ(e.Number(), error_number::Database);
    EXPECT_NE(e.Description().find("morvek db upgrade"), std::string::npos) << e.Description();
    EXPECT_NE(e.Description().find("ALTITUDE"), std::string::npos) << e.Description();
  }
  EXPECT_EQ(r->Id(), -1);
  EXPECT_TRUE(r->Changed());
  EXPECT_EQ(Db().Text("SELECT count(*) FROM GPS_READINGS"), "2");
}

INSTANTIATE_TEST_SUITE_P(Engines, Complete_Fix_Storage, test::All_Engines(), test::Engine_Name);

}  // namespace
}  // namespace morvek
