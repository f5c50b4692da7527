// Event_Cursor: the order of a track export, what a caller keeps, and failures inside a
// batch. (That each row loads as a query per event would load it, over tables and rows of
// every kind, is in event_set_one_query_test.cpp.)

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "morvek/database.hpp"
#include "morvek/error.hpp"
#include "morvek/event_cursor.hpp"
#include "support/database_test.hpp"
#include "support/expect_error.hpp"

namespace morvek::test {
namespace {

class Cursor : public Database_Test {};

// Each observer (letter case counts) comes as one run of events, in time order, an event
// whose reading has no row first; the window and the type narrow the selection.
TEST_P(Cursor, TracksComeWholeAndInTimeOrder) {
  if (No_Database()) return;
  Save_Event("ann", 1, "ann 3", 37003.0);
  Save_Event("Bob", 1, "Bob 1", 37001.0);
  Save_Event("Ann", 1, "Ann 2", 37002.0);
  Save_Event("ann", 1, "ann 1", 37001.0);
  Save_Event("ann", 2, "ann 2", 37002.0);
  auto lost = Save_Event("ann", 1, "ann without reading", 37000.0);
  Exec("DELETE FROM GPS_READINGS WHERE GPS_READING_ID = " + std::to_string(lost->GPS()->Id()));
  Save_Event("Ann", 1, "Ann 1", 37001.0);

  auto read = [](const Event_Query& query) {
    std::vector<std::string> observers;
    std::map<std::string, std::string> tracks;
    Event_Cursor cursor(query);
    while (cursor.Next()) {
      const std::string& observer = cursor.Event()->Observer();
      if (observers.empty() || observers.back() != observer) observers.push_back(observer);
      tracks[observer] += cursor.Event()->Name() + "; ";
    }
    EXPECT_FALSE(cursor.Next());  // and stays at its end
    EXPECT_EQ(observers.size(), tracks.size()) << "an observer's events came apart";
    return tracks;
  };
  Event_Query query;
  query.order = Event_Order::Observer_Then_Time;
  EXPECT_EQ(read(query), (std::map<std::string, std::string>{
                             {"Ann", "Ann 1; Ann 2; "},
                             {"Bob", "Bob 1; "},
                             {"ann", "ann without reading; ann 1; ann 2; ann 3; "}}));
  query.observer = "A%";
  query.from = 37001.5;
  query.event_type = 1;
  EXPECT_EQ(read(query),
            (std::map<std::string, std::string>{{"Ann", "Ann 2; "}, {"ann", "ann 3; "}}));

  Event_Cursor by_id{Event_Query{}};
  std::string names;
  while (by_id.Next()) names += by_id.Event()->Name() + "; ";
  EXPECT_EQ(names, "ann 3; Bob 1; Ann 2; ann 1; ann 2; ann without reading; Ann 1; ");
  EXPECT_EQ(by_id.Rows_Read(), 7);
}

// An event the caller holds on to is not reloaded by the next row; one it lets go is.
TEST_P(Cursor, AnEventTheCallerKeepsStaysAsItWas) {
  if (No_Database()) return;
  Save_Event("ann", 1, "first");
  Save_Event("ann", 1, "second");
  Save_Event("ann", 1, "third");
  Event_Cursor cursor{Event_Query{}};
  ASSERT_TRUE(cursor.Next());
  const std::shared_ptr<Geocoded_Event> kept = cursor.Event();
  const std::shared_ptr<GPS_Reading> kept_reading = kept->GPS();
  ASSERT_TRUE(cursor.Next());
  EXPECT_EQ(kept->Name(), "first");
  EXPECT_EQ(kept->GPS(), kept_reading);
  EXPECT_EQ(cursor.Event()->Name(), "second");
  const Geocoded_Event* second = cursor.Event().get();
  ASSERT_TRUE(cursor.Next());
  EXPECT_EQ(cursor.Event().get(), second);  // reloaded in place
  EXPECT_EQ(cursor.Event()->Name(), "third");
  EXPECT_FALSE(cursor.Event()->Changed());
}

// A row that does not convert fails a batch as any failed load does; outside one, the
// cursor goes on with the next row.
TEST_P(Cursor, ARowThatDoesNotConvertFailsTheBatchItRunsIn) {
  if (No_Database()) return;
  Save_Event("ann", 1, "good");
  auto bad = Save_Event("ann", 1, "bad");
  Save_Event("ann", 1, "after");
  Exec("UPDATE GEOCODED_EVENTS SET NAME = NULL WHERE GEOCODED_EVENT_ID = " +
       std::to_string(bad->Id()));
  {
    Event_Cursor cursor{Event_Query{}};
    ASSERT_TRUE(cursor.Next());
    Expect_Error(error_number::Invalid_Use_Of_Null, [&] { cursor.Next(); });
    ASSERT_TRUE(cursor.Next());
    EXPECT_EQ(cursor.Event()->Name(), "after");
  }
  auto saved = Geocoded_Event::Create();
  {
    Batch_Scope batch;
    saved->Set_Name("saved in the batch");
    saved->Save();
    Event_Cursor cursor{Event_Query{}};
    ASSERT_TRUE(cursor.Next());
    Expect_Error(error_number::Invalid_Use_Of_Null, [&] { cursor.Next(); });
    Expect_Error(error_number::Database, [&] { cursor.Next(); });
    Expect_Error(error_number::Database, [&] { batch.Commit(); });
  }
  EXPECT_EQ(saved->Id(), -1);
  EXPECT_EQ(Count_Rows("GEOCODED_EVENTS"), 3);
}

INSTANTIATE_TEST_SUITE_P(Engines, Cursor, All_Engines(), Engine_Name);

}  // namespace
}  // namespace morvek::test
