// An event and its new reading under a full disk: at whichever write of the pair the disk
// fills, neither row is stored and neither object changes; with room again the same
// objects store both, the event pointing at its reading.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "morvek/error.hpp"
#include "morvek/geocoded_event.hpp"
#include "morvek/gps_reading.hpp"
#include "morvek/recordset.hpp"
#include "support/child_process.hpp"
#include "support/database_test.hpp"
#include "support/expect_error.hpp"

namespace morvek::test {
namespace {

using Event_Faults = Database_File_Test;

// "events|readings" as the library itself reads them (on a connection of its own).
std::string Counts() {
  auto connection = Connection::Create();
  connection->Open(Create_Object("Morvek.Database").Get("ConnectionString").To_String());
  auto rs = Recordset::Create();
  rs->Open(
      "SELECT (SELECT count(*) FROM GEOCODED_EVENTS) || '|' || "
      "(SELECT count(*) FROM GPS_READINGS) AS N",
      Object_Ref(connection));
  return rs->Field_Value("N").To_String();
}

TEST_F(Event_Faults, FullDiskAtAnyPointOfAnEventSaveStoresBothOrNeither) {
  const auto size = static_cast<rlim_t>(std::filesystem::file_size(path_));
  int failed = 0;
  for (rlim_t limit = 0; limit <= size + 8192; limit += 1024) {
    SCOPED_TRACE("file size limit " + std::to_string(limit));
    const std::string before = Counts();
    const int outcome = Run_In_Child([&] {
      auto event = Geocoded_Event::Create();
      event->Set_Name("at limit " + std::to_string(limit));
      event->GPS()->Set_Speed(static_cast<float>(limit));
      std::optional<Error> failure;
      Limit_File_Size(limit);
      try {
        event->Save();
      } catch (const Error& e) {
        failure = e;
      }
      Lift_File_Size_Limit();  // before any expectation, or its text could not be written
      if (failure) {
        EXPECT_EQ(failure->Number(), error_number::Database) << failure->Description();
        EXPECT_EQ(event->Id(), -1);
        EXPECT_EQ(event->GPS()->Id(), -1);
        EXPECT_TRUE(event->Changed());
        EXPECT_TRUE(event->GPS()->Changed());
        EXPECT_EQ(Counts(), before);
        event->Save();
      }
      EXPECT_NE(event->Id(), -1);
      EXPECT_NE(event->GPS()->Id(), -1);
      EXPECT_FALSE(event->GPS()->Changed());
      return failure ? 1 : 0;
    });
    ASSERT_TRUE(outcome == 0 || outcome == 1) << "child ended with " << outcome;
    failed += outcome;
    EXPECT_EQ(Query_Text("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(Query_Text("SELECT count(*) FROM GPS_READINGS R JOIN GEOCODED_EVENTS E "
                         "ON E.GPS_READING_ID = R.GPS_READING_ID WHERE R.SPEED = " +
                         std::to_string(limit) + " AND E.NAME = 'at limit " +
                         std::to_string(limit) + "'"),
              "1");
    EXPECT_EQ(Query_Text("SELECT count(*) FROM GPS_READINGS WHERE GPS_READING_ID NOT IN "
                         "(SELECT GPS_READING_ID FROM GEOCODED_EVENTS)"),
              "0");
  }
  EXPECT_GT(failed, 0) << "no limit made a save fail";
}

}  // namespace
}  // namespace morvek::test
