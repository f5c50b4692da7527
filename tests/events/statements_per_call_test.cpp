// What a call costs in statements sent to the engine, on each engine, on the thread's
// connection kept from earlier calls: a save is its rows' INSERTs (or UPDATEs) in one
// transaction, a load by identifier one query (an event with its reading), and checking
// that the kept connection still reaches the database a new open would reach costs none,
// also after another connection wrote.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "morvek/database.hpp"
#include "morvek/geocoded_event.hpp"
#include "morvek/gps_reading.hpp"
#include "storage/engine.hpp"
#include "support/database_test.hpp"

namespace morvek::test {
namespace {

class Statements_Per_Call : public Database_Test {
 protected:
  void Count_Calls();
};

std::shared_ptr<Geocoded_Event> New_Event(float speed) {
  auto event = Geocoded_Event::Create();
  event->Set_Observer("Ann");
  event->Set_Event_Type(3);
  event->GPS()->Set_Speed(speed);
  event->GPS()->Set_Locked(true);
  return event;
}

TEST_P(Statements_Per_Call, SavesAndLoadsSendNoStatementTheyDoNotNeed) {
  if (No_Database()) return;
  for (const bool upgraded : {false, true}) {
    SCOPED_TRACE(upgraded ? "the current schema" : "the first schema");
    if (upgraded) {
      Exec("DELETE FROM GEOCODED_EVENTS; DELETE FROM GPS_READINGS");
      Upgrade_Database(Db().Connection_String());
    }
    Count_Calls();
  }
}

void Statements_Per_Call::Count_Calls() {
  std::int32_t event_id = -1, reading_id = -1;
  std::shared_ptr<Geocoded_Event> loaded;
  struct Call {
    const char* what;
    std::uint64_t at_most;
    std::function<void()> run;
    std::function<void()> before = [] {};  // not counted
  };
  const Call calls[] = {
      {"a new event with a new reading", 4,
       [&] {
         auto event = New_Event(1.0f);
         ASSERT_TRUE(event->Save());
         event_id = event->Id();
         reading_id = event->GPS()->Id();
       }},
      {"a stored event and its reading, both changed", 4, [&] { ASSERT_TRUE(loaded->Save()); },
       [&] {
         loaded = Geocoded_Event::Create();
         loaded->Load_by_Id(event_id);
         loaded->Set_Notes("changed");
         loaded->GPS()->Set_Speed(2.0f);
       }},
      {"a new reading", 3,
       [] {
         auto reading = GPS_Reading::Create();
         reading->Set_Latitude(35.5f);
         ASSERT_TRUE(reading->Save());
       }},
      {"an event with its reading by identifier", 1,
       [&] {
         auto event = Geocoded_Event::Create();
         event->Load_by_Id(event_id);
         EXPECT_EQ(event->GPS()->Id(), reading_id);
       }},
      {"a reading by identifier", 1,
       [&] {
         auto reading = GPS_Reading::Create();
         reading->Load_by_Id(reading_id);
         EXPECT_EQ(reading->Id(), reading_id);
       }},
  };
  for (const Call& call : calls) {
    SCOPED_TRACE(call.what);
    // Prepares what the call needs on the kept connection; after an upgrade by another
    // connection the first run learns that the tables changed, the second prepares.
    for (int warm = 0; warm < 2; ++warm) {
      call.before();
      call.run();
    }
    for (const bool written_elsewhere : {false, true}) {
      if (written_elsewhere) Exec("UPDATE GPS_READINGS SET DIRECTION = 90");
      call.before();
      const std::uint64_t before = detail::Statements_Sent();
      call.run();
      EXPECT_LE(detail::Statements_Sent() - before, call.at_most)
          << (written_elsewhere ? "after another connection wrote" : "");
    }
  }
  EXPECT_EQ(Count_Rows("GEOCODED_EVENTS"), 4);
  EXPECT_EQ(Count_Rows("GPS_READINGS"), 8);
  EXPECT_EQ(Query_Text("SELECT NOTES FROM GEOCODED_EVENTS WHERE GEOCODED_EVENT_ID = " +
                       std::to_string(event_id)),
            "changed");
}

INSTANTIATE_TEST_SUITE_P(Engines, Statements_Per_Call, All_Engines(), Engine_Name);

}  // namespace
}  // namespace morvek::test
