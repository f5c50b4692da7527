// Geocoded_EventSet loaders: by identifier, observer pattern, event type, time window,
// query and recordset, including observer texts that hold quotes, wildcards or SQL.

#include <gtest/gtest.h>

#include <vector>

#include "morvek/error.hpp"
#include "morvek/geocoded_eventset.hpp"
#include "morvek/recordset.hpp"
#include "support/database_test.hpp"
#include "support/expect_error.hpp"

namespace morvek::test {
namespace {

// Each test here fills a set through one loader and compares the names it ends up with, in order,
// so an expectation checks both which rows were selected and how they were sorted. The fixture
// stores the same eight events before each test, with observers chosen to be awkward as text.
// Tests that need other rows add them to those eight, and the suite is run against each engine.
std::vector<std::string> Names(const Geocoded_EventSet& set) {
  std::vector<std::string> names;
  for (const auto& event : set) names.push_back(event->Name());
  return names;
}

class Event_Set_Loaders : public Database_Test {
 protected:
  // The order of these saves matters. They get the identifiers 1 to 8 as listed, which is why
  // loading identifier 2 gives "obrien" and why the recordset test can start at 6. The times are
  // one apart, so a window bound between two of them splits the list cleanly. Nothing is saved
  // when there is no database.
  void SetUp() override {
    Database_Test::SetUp();
    if (No_Database()) return;
    Save_Event("Ann", 3, "ann1", 37000.0);
    Save_Event("O'Brien", 5, "obrien", 37001.0);
    Save_Event("100%", 3, "percent", 37002.0);
    Save_Event("a_b", 5, "underscore", 37003.0);
    Save_Event("ANN", 3, "ann upper", 37004.0);
    Save_Event("x' OR '1'='1", 7, "injection", 37005.0);
    Save_Event("Ann", 7, "ann2", 37006.0);
    Save_Event("axb", 3, "axb", 37007.0);
  }
};

TEST_P(Event_Set_Loaders, ByIdLoadsOneOrNoneAndClearsTheName) {
  auto set = Geocoded_EventSet::Create();
  set->Set_Name("before");
  EXPECT_TRUE(set->Load_by_Id(2));
  EXPECT_EQ(Names(*set), (std::vector<std::string>{"obrien"}));
  EXPECT_EQ(set->Name(), "");
  EXPECT_FALSE(set->Item(Variant(std::int32_t{1}))->Changed());
  set->Set_Name("again");
  // An identifier that matches no row is not a failure: the loader still returns true, and only
  // the count shows that nothing was found. The old member and the name are gone all the same.
  EXPECT_TRUE(set->Load_by_Id(999));
  EXPECT_EQ(set->Count(), 0);
  EXPECT_EQ(set->Name(), "");
}

// The observer text is a LIKE pattern and nothing more: quotes and SQL are plain text,
// '%' and '_' are the pattern's wildcards, and ASCII letter case is ignored.
TEST_P(Event_Set_Loaders, ObserverTextSelectsExactlyWhatLikeSays) {
  struct Case {
    const char* observer;
    std::vector<std::string> names;
  };
  // The expected names follow identifier order. "Ann" takes rows 1, 5 and 7 because case is
  // ignored; "a_b" also takes "axb" because '_' stands for any one character; "100%" finds a
  // single row because no other observer starts with "100". The empty pattern matches only an
  // empty observer, and none is stored.
  const Case cases[] = {
      {"Ann", {"ann1", "ann upper", "ann2"}},
      {"O'Brien", {"obrien"}},
      {"o'brien", {"obrien"}},
      {"100%", {"percent"}},
      {"%", {"ann1", "obrien", "percent", "underscore", "ann upper", "injection", "ann2", "axb"}},
      {"a_b", {"underscore", "axb"}},
      {"x' OR '1'='1", {"injection"}},
      {"' OR '1'='1", {}},
      {"Ann'; DELETE FROM GEOCODED_EVENTS; --", {}},
      {"Nobody", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.observer);
    auto set = Geocoded_EventSet::Create();
    EXPECT_TRUE(set->Load_All_for_Observer(c.observer));
    EXPECT_EQ(Names(*set), c.names);
  }
  // All eight rows are still there, so the DELETE inside one observer text was compared as text
  // and did not run.
  EXPECT_EQ(Count_Rows("GEOCODED_EVENTS"), 8);
}

// A backslash in the observer is an ordinary character of the pattern on every engine
// (SQLite's LIKE has no escape character), so a domain account selects itself.
TEST_P(Event_Set_Loaders, BackslashesInTheObserverAreOrdinaryCharacters) {
  Save_Event("CORP\\ann", 1, "corp ann");
  Save_Event("CORPann", 1, "no backslash");
  Save_Event("CORP\\%", 1, "percent after backslash");
  struct Case {
    const char* observer;
    std::vector<std::string> names;
  };
  // Were the backslash an escape, "CORP\%" would mean a literal "CORP%" and match neither row. As
  // an ordinary character it is followed by a wildcard and matches both rows that begin with
  // "CORP\". The last pattern ends in a backslash, which must give an empty result and not an
  // error.
  const Case cases[] = {
      {"CORP\\ann", {"corp ann"}},
      {"corp\\ANN", {"corp ann"}},
      {"CORP\\%", {"corp ann", "percent after backslash"}},
      {"CORP\\", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.observer);
    auto set = Geocoded_EventSet::Create();
    EXPECT_TRUE(set->Load_All_for_Observer(c.observer));
    EXPECT_EQ(Names(*set), c.names);
  }
  // The window loader has to treat backslashes the same way. These rows were saved without an
  // explicit time, so the range is wide enough to take in the helper's default.
  auto window = Geocoded_EventSet::Create();
  window->Load_by_Filter(0.0, 99999.0, "CORP\\ann");
  EXPECT_EQ(Names(*window), (std::vector<std::string>{"corp ann"}));
}

TEST_P(Event_Set_Loaders, ByEventTypeAndByQuery) {
  auto set = Geocoded_EventSet::Create();
  EXPECT_TRUE(set->Load_All_for_Event_Type(7));
  EXPECT_EQ(Names(*set), (std::vector<std::string>{"injection", "ann2"}));
  // The same set is loaded again without being emptied first, so a count of 0 also shows that a
  // load replaces the earlier members.
  EXPECT_TRUE(set->Load_All_for_Event_Type(-7));
  EXPECT_EQ(set->Count(), 0);
  set->Load_from_SQL("SELECT * FROM GEOCODED_EVENTS WHERE EVENT_TYPE_ID = 5 ORDER BY NAME");
  EXPECT_EQ(Names(*set), (std::vector<std::string>{"obrien", "underscore"}));
  EXPECT_NE(Error_Number_Of([&] { set->Load_from_SQL("SELECT * FROM NOWHERE"); }), 0);
}

// Both ends of the window are included; the observer is a pattern as above.
TEST_P(Event_Set_Loaders, FilterSelectsTheTimeWindowOfAnObserver) {
  struct Case {
    double start, end;
    const char* observer;
    std::vector<std::string> names;
  };
  // Ending at 37005.9 drops "ann2" at 37006, while starting at 37000.1 drops "ann1" at 37000 and
  // still keeps "ann upper", which lies exactly on the end 37004. A start later than the end
  // selects nothing; the bounds are not swapped.
  const Case cases[] = {
      {37000.0, 37006.0, "Ann", {"ann1", "ann upper", "ann2"}},
      {37000.0, 37005.9, "Ann", {"ann1", "ann upper"}},
      {37000.1, 37004.0, "Ann", {"ann upper"}},
      {37001.0, 37003.0, "%", {"obrien", "percent", "underscore"}},
      {37003.0, 37001.0, "%", {}},
      {0.0, 99999.0, "O'Brien", {"obrien"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << ".." << c.end << " " << c.observer);
    auto set = Geocoded_EventSet::Create();
    EXPECT_TRUE(set->Load_by_Filter(c.start, c.end, c.observer));
    EXPECT_EQ(Names(*set), c.names);
  }
}

// An event whose reading was never stored has no time; two events sharing a reading
// share its time.
TEST_P(Event_Set_Loaders, FilterSkipsUnstoredReadingsAndKeepsSharedOnes) {
  auto no_time = Geocoded_Event::Create();
  no_time->Set_Observer("Zed");
  no_time->Set_Name("no time");
  no_time->Save();
  auto shared = Save_Event("Zed", 1, "shared 1", 38000.0);
  // The copy takes over the reading of the first event, so after its own save two event rows point
  // to one reading and the window must return both.
  auto sharer = Geocoded_Event::Create();
  Variant target{Object_Ref(sharer)};
  shared->Copy_To(target);
  sharer->Set_Name("shared 2");
  sharer->Save();
  auto set = Geocoded_EventSet::Create();
  set->Load_by_Filter(0.0, 99999.0, "Zed");
  EXPECT_EQ(Names(*set), (std::vector<std::string>{"shared 1", "shared 2"}));
  Object_Ref by_name(set);
  // The window has no width: start and end are both 38000. It finds the two events only because
  // both ends are included.
  by_name.Call("Load_by_Filter", {Variant::Date(38000.0), Variant::Date(38000.0), Variant("zed")});
  EXPECT_EQ(by_name.Call("Count").To_Long(), 2);
}

TEST_P(Event_Set_Loaders, RecordsetLoadStartsAtItsCurrentRowAndStopsAtABadOne) {
  // The null observer is what makes this row fail to load. Being inserted last, it also sorts last
  // by identifier, after the good rows.
  Exec(
      "INSERT INTO GEOCODED_EVENTS (NAME, OBSERVER_MONIKER, EVENT_TYPE_ID, Notes, "
      "GPS_READING_ID) VALUES ('bad', NULL, 1, '', -1)");
  auto connection = Connection::Create();
  connection->Open(Db().Connection_String());
  auto rs = Recordset::Create();
  // The query yields "injection", "ann2", "axb" and "bad", in that order. Stepping once past
  // "injection" leaves two good rows before the failing one.
  rs->Open(
      "SELECT * FROM GEOCODED_EVENTS WHERE GEOCODED_EVENT_ID >= 6 ORDER BY "
      "GEOCODED_EVENT_ID",
      Object_Ref(connection), Cursor_Static, Lock_Optimistic, Option_Text);
  rs->MoveNext();  // rows before the current one are not read
  auto set = Geocoded_EventSet::Create();
  set->Set_Name("cleared");
  EXPECT_EQ(Error_Number_Of([&] { set->Load_from_Recordset(Object_Ref(rs)); }),
            error_number::Invalid_Use_Of_Null);
  // A failed load is not undone: the events read before the error stay in the set, and the name
  // has already been cleared.
  EXPECT_EQ(Names(*set), (std::vector<std::string>{"ann2", "axb"}));
  EXPECT_EQ(set->Name(), "");
  EXPECT_EQ(rs->Field_Value("NAME").To_String(), "bad");  // stays on the failing row
  rs->Close();
  connection->Close();
}

// The parameterized tests above run only through this line, once for each engine.
INSTANTIATE_TEST_SUITE_P(Engines, Event_Set_Loaders, All_Engines(), Engine_Name);

}  // namespace
}  // namespace morvek::test
