// Batch_Scope: many loads, saves and deletes of a thread in one transaction, all of it
// stored at Commit or none of it, with every object saved inside getting back what it had
// when the batch does not stay.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "morvek/database.hpp"
#include "morvek/error.hpp"
#include "morvek/geocoded_event.hpp"
#include "morvek/geocoded_eventset.hpp"
#include "morvek/geocoded_point.hpp"
#include "morvek/gps_reading.hpp"
#include "morvek/recordset.hpp"
#include "readings/reading_peer.hpp"
#include "storage/busy_wait.hpp"
#include "storage/call_connection.hpp"
#include "storage/shared_connection.hpp"
#include "support/child_process.hpp"
#include "support/database_test.hpp"
#include "support/expect_error.hpp"

namespace morvek::test {
namespace {

class Batch : public Database_Test {
 protected:
  // Every row of the library's tables, as text, read outside the library.
  std::string Dump() {
    std::string out;
    for (const char* table : {"GPS_READINGS", "GEOCODED_POINTS", "GEOCODED_EVENTS"})
      out += std::string(table) + ":\n" +
             Db().Rows("SELECT * FROM " + std::string(table) + " ORDER BY 1") + "\n";
    return out;
  }

  std::shared_ptr<GPS_Reading> New_Reading(float speed) {
    auto r = GPS_Reading::Create();
    r->Set_Speed(speed);
    return r;
  }
};

// Checks that `call` raises a database error saying the batch was rolled back.
template <class Call>
void Expect_Spent(Call&& call) {
  try {
    call();
    ADD_FAILURE() << "ran inside a spent batch";
  } catch (const Error& e) {
    EXPECT_EQ(e.Number(), error_number::Database);
    EXPECT_NE(e.Description().find("rolled back"), std::string::npos) << e.Description();
  }
}

TEST_P(Batch, CommitStoresEverythingAtOnceAndOthersSeeNothingBefore) {
  if (No_Database()) return;
  auto stored = Save_Event("Ann", 1, "before");
  auto point = Geocoded_Point::Create();
  point->Set_Name("gone");
  point->Save();
  const std::string before = Dump();
  auto event = Geocoded_Event::Create();
  {
    Batch_Scope batch;
    event->Set_Name("new");
    event->GPS()->Set_Speed(3.0f);
    event->Save();
    stored->Set_Name("renamed");
    stored->Save();
    point->Delete();
    // The thread's loads see the batch's writes; other connections do not.
    auto seen = Geocoded_EventSet::Create();
    seen->Load_All_for_Observer("%");
    ASSERT_EQ(seen->Count(), 2);
    EXPECT_EQ(seen->Item(Variant(std::int32_t{1}))->Name(), "renamed");
    EXPECT_EQ(seen->Item(Variant(std::int32_t{2}))->GPS()->Speed(), 3.0f);
    EXPECT_EQ(Dump(), before);
    batch.Commit();
    EXPECT_EQ(Count_Rows("GEOCODED_EVENTS"), 2);
    EXPECT_EQ(Count_Rows("GEOCODED_POINTS"), 0);
    batch.Commit();  // nothing more to do
    // After Commit the thread's calls run on their own again: stored at once.
    stored->Set_Notes("after");
    stored->Save();
    EXPECT_EQ(Query_Int("SELECT count(*) FROM GEOCODED_EVENTS WHERE NOTES = 'after'"), 1);
  }
  EXPECT_EQ(Query_Int("SELECT GPS_READING_ID FROM GEOCODED_EVENTS WHERE NAME = 'new'"),
            event->GPS()->Id());
  EXPECT_FALSE(event->Changed());
}

TEST_P(Batch, EndWithoutCommitLeavesTheRowsAndGivesTheObjectsBackTheirState) {
  if (No_Database()) return;
  auto stored = Save_Event("Ann", 1, "stored");
  const std::int32_t stored_id = stored->Id(), stored_reading = stored->GPS()->Id();
  auto point = Geocoded_Point::Create();
  point->Set_Name("kept");
  point->Save();
  const std::string before = Dump();
  auto event = Geocoded_Event::Create();
  auto new_point = Geocoded_Point::Create();
  {
    Batch_Scope batch;
    event->Set_Name("new");
    event->GPS()->Set_Speed(3.0f);
    event->Save();
    event->Set_Name("saved twice");
    event->Save();
    new_point->Set_Latitude(1.5f);
    new_point->Save();
    stored->Set_Notes("changed");
    stored->GPS()->Set_Speed(9.0f);
    stored->GPS()->Save();
    stored->Save();
    point->Delete();
    New_Reading(1.0f)->Save();  // released before the batch ends
    EXPECT_EQ(Dump(), before);  // the writes are on the batch's connection only
  }
  EXPECT_EQ(Dump(), before);
  EXPECT_EQ(event->Id(), -1);
  EXPECT_TRUE(event->Changed());
  EXPECT_EQ(event->GPS()->Id(), -1);
  EXPECT_TRUE(event->GPS()->Changed());
  EXPECT_EQ(new_point->Id(), -1);
  EXPECT_TRUE(new_point->Changed());
  EXPECT_EQ(stored->Id(), stored_id);
  EXPECT_TRUE(stored->Changed());
  EXPECT_EQ(stored->GPS()->Id(), stored_reading);
  EXPECT_TRUE(stored->GPS()->Changed());
  EXPECT_EQ(point->Id(), -1);  // deleted inside: blank, though its row is back

  // Saved again, each writes its own values in a row of its own.
  event->Save();
  stored->Save();
  new_point->Save();
  EXPECT_EQ(Query_Int("SELECT count(*) FROM GEOCODED_EVENTS WHERE NAME = 'saved twice' AND "
                      "GPS_READING_ID = " +
                      std::to_string(event->GPS()->Id())),
            1);
  EXPECT_EQ(Query_Int("SELECT SPEED FROM GPS_READINGS WHERE GPS_READING_ID = " +
                      std::to_string(stored_reading)),
            9);
  EXPECT_EQ(Count_Rows("GPS_READINGS"), 2);
  EXPECT_EQ(Count_Rows("GEOCODED_POINTS"), 2);
}

// A batch of many saves keeps what a rollback needs of the objects still alive, and
// nothing of those released (an import saves millions of events, each released at once):
// the objects kept through every sweep of the log still get their state back.
TEST_P(Batch, KeepsNothingOfTheObjectsReleasedInIt) {
  if (No_Database()) return;
  auto kept = New_Reading(1.0f);
  GPS_Reading not_shared;  // outlives the batch, as one not held by a shared_ptr must
  not_shared.Set_Speed(2.0f);
  {
    Batch_Scope batch;
    kept->Save();
    not_shared.Save();
    for (int i = 0; i < 3000; ++i) New_Reading(static_cast<float>(i))->Save();
    kept->Set_Speed(3.0f);
    kept->Save();  // a second save: the first one's state is what comes back
    EXPECT_LE(detail::Current_Joint_Write()->undo.Size(), 1024u);
  }
  EXPECT_EQ(Count_Rows("GPS_READINGS"), 0);
  EXPECT_EQ(kept->Id(), -1);
  EXPECT_TRUE(kept->Changed());
  EXPECT_EQ(not_shared.Id(), -1);
  EXPECT_TRUE(not_shared.Changed());
}

// A load, save or delete that fails in the batch rolls all of it back at once; the
// batch is then spent until it ends. A check made before the database is reached does
// not spend it.
TEST_P(Batch, AFailureInsideRollsEverythingBackAtOnce) {
  if (No_Database()) return;
  Exec("INSERT INTO GEOCODED_EVENTS (NAME, OBSERVER_MONIKER) VALUES (NULL, 'bad')");
  struct Case {
    const char* what;
    std::function<void()> failing;
    std::int32_t number;
  };
  const Case cases[] = {
      {"a save whose row is gone",
       [] {
         auto r = GPS_Reading::Create();
         detail::Reading_Peer::Set_Id(*r, 999);
         detail::Reading_Peer::Mark_Changed(*r);
         r->Save();
       },
       database_error::No_Current_Record},
      {"a query the database refuses",
       [] { GPS_Reading::Create()->Load_from_SQL("SELECT * FROM NOWHERE"); },
       error_number::Database},
      {"a row that does not convert",
       [] { Geocoded_EventSet::Create()->Load_All_for_Observer("bad"); },
       error_number::Invalid_Use_Of_Null},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = Dump();
    auto first = New_Reading(1.0f), second = New_Reading(2.0f);
    {
      Batch_Scope batch;
      first->Save();
      auto no_reading = Geocoded_Event::Create();
      no_reading->Set_Name("x");
      no_reading->Set_GPS(nullptr);
      EXPECT_EQ(Error_Number_Of([&] { no_reading->Save(); }), error_number::Object_Not_Set);
      second->Save();
      EXPECT_EQ(Error_Number_Of(c.failing), c.number);
      EXPECT_EQ(Dump(), before);  // at once, not when the scope ends
      EXPECT_EQ(first->Id(), -1);
      EXPECT_TRUE(first->Changed());
      EXPECT_EQ(second->Id(), -1);
      Expect_Spent([&] { second->Save(); });
      Expect_Spent([&] { GPS_Reading::Create()->Load_by_Id(1); });
      Expect_Spent([&] { batch.Commit(); });
    }
    first->Save();  // on its own again
    EXPECT_EQ(Query_Int("SELECT SPEED FROM GPS_READINGS WHERE GPS_READING_ID = " +
                        std::to_string(first->Id())),
              1);
    first->Delete();
    EXPECT_EQ(Dump(), before);
  }
}

// A full disk is a file-size limit on SQLite's file: that engine only.
TEST_P(Batch, AFailedCommitRollsBackAndGivesTheObjectsBackTheirState) {
  if (No_Database() || !Is_Sqlite()) return;
  const std::string before = Dump();
  const int outcome = Run_In_Child([&] {
    std::vector<std::shared_ptr<Geocoded_Event>> events;
    std::optional<Error> failure;
    {
      Batch_Scope batch;
      for (int i = 0; i < 300; ++i) {
        events.push_back(Geocoded_Event::Create());
        events.back()->Set_Notes(std::string(100, 'n'));
        events.back()->GPS()->Set_Speed(static_cast<float>(i));
        events.back()->Save();
      }
      Limit_File_Size(std::filesystem::file_size(Db().Path()));  // the commit cannot grow it
      try {
        batch.Commit();
      } catch (const Error& e) {
        failure = e;
      }
      Lift_File_Size_Limit();
    }
    EXPECT_TRUE(failure.has_value());
    for (const auto& event : events) {
      EXPECT_EQ(event->Id(), -1);
      EXPECT_EQ(event->GPS()->Id(), -1);
      EXPECT_TRUE(event->Changed());
    }
    events.front()->Save();  // room again: saves on its own
    EXPECT_NE(events.front()->Id(), -1);
    return 0;
  });
  EXPECT_EQ(outcome, 0);
  EXPECT_EQ(Query_Int("SELECT count(*) FROM pragma_integrity_check WHERE integrity_check = 'ok'"),
            1);
  EXPECT_EQ(Count_Rows("GEOCODED_EVENTS"), 1);
  EXPECT_EQ(Count_Rows("GPS_READINGS"), 1);
  EXPECT_NE(Dump(), before);
}

TEST_P(Batch, AnInnerBatchJoinsTheOuterOne) {
  if (No_Database()) return;
  auto a = New_Reading(1.0f), b = New_Reading(2.0f), c = New_Reading(3.0f);
  {
    Batch_Scope outer;
    a->Save();
    {
      Batch_Scope inner;
      b->Save();
      inner.Commit();
    }
    EXPECT_EQ(Count_Rows("GPS_READINGS"), 0);  // only the outer Commit stores
    c->Save();
    outer.Commit();
  }
  EXPECT_EQ(Count_Rows("GPS_READINGS"), 3);

  auto d = New_Reading(4.0f), e = New_Reading(5.0f);
  {
    Batch_Scope outer;
    d->Save();
    {
      Batch_Scope inner;
      e->Save();
    }  // ended without Commit: the whole batch fails
    Expect_Spent([&] { outer.Commit(); });
  }
  EXPECT_EQ(Count_Rows("GPS_READINGS"), 3);
  EXPECT_EQ(d->Id(), -1);
  EXPECT_EQ(e->Id(), -1);
}

// Another thread neither joins the batch nor sees it. On SQLite its writes wait for the
// batch's lock on the file; on PostgreSQL a write of other rows goes on.
TEST_P(Batch, OtherThreadsStayOutside) {
  if (No_Database()) return;
  const auto previous = detail::Set_Lock_Wait_Limit(std::chrono::milliseconds(150));
  const std::string connection = detail::Get_Connection_String();
  {
    Batch_Scope batch;
    auto mine = New_Reading(1.0f);
    mine->Save();
    std::thread([&] {
      detail::Set_Connection_String(connection);
      auto theirs = GPS_Reading::Create();
      theirs->Load_by_Id(mine->Id());
      EXPECT_EQ(theirs->Id(), -1);
      theirs->Set_Speed(2.0f);
      EXPECT_EQ(Error_Number_Of([&] { theirs->Save(); }), Is_Sqlite() ? error_number::Database : 0);
    }).join();
    batch.Commit();
  }
  detail::Set_Lock_Wait_Limit(previous);
  EXPECT_EQ(Count_Rows("GPS_READINGS"), Is_Sqlite() ? 1 : 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, Batch, All_Engines(), Engine_Name);

}  // namespace
}  // namespace morvek::test
