// The record-access patterns on a real file: what each hands its callers, that each
// releases its connection however it ends, and late-bound rows of a host's recordset.

#include "storage/record_access.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <stdexcept>
#include <vector>

#include "common/member_table.hpp"
#include "common/names.hpp"
#include "support/engine_database.hpp"

namespace morvek {
namespace {

using test::Engine;
using test::Engine_Database;

// True when a writer can take the database's write lock at once: nobody holds it, so no
// connection of a pattern was left open inside its transaction.
bool Write_Lock_Free(const Engine_Database& db) {
  // A raw SQLite handle is used so that the check does not depend on the layer under test. Without
  // the create flag, a missing file fails to open and no new one appears.
  sqlite3* raw = nullptr;
  EXPECT_EQ(sqlite3_open_v2(db.Path().c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  // BEGIN IMMEDIATE asks for the write lock straight away, where a plain BEGIN would wait for the
  // first write and succeed regardless. No busy timeout is set, so a held lock fails at once.
  // ROLLBACK gives the lock back.
  const bool free =
      sqlite3_exec(raw, "BEGIN IMMEDIATE; ROLLBACK;", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(raw);
  return free;
}

// Each test gets its own fixture object and so its own database with rows 1 and 2. The patterns
// receive no connection from the tests; they find this database through the thread's connection
// string.
class Record_Access : public ::testing::Test {
 protected:
  void SetUp() override {
    db_.Query(
        "INSERT INTO GEOCODED_POINTS VALUES (1, 'O''Brien', 1, 2);"
        "INSERT INTO GEOCODED_POINTS VALUES (2, 'Smith', 3, 4);");
  }
  Engine_Database db_{Engine::SQLite, "record-access"};
};

TEST_F(Record_Access, ReadPatternHandsAnOpenRecordsetAndClosesItAfterwards) {
  // Keeps a reference beyond the callback, so the recordset's state can be inspected after the
  // pattern has returned.
  Object_Ref seen;
  std::string name;
  detail::Read_Pattern("SELECT * FROM GEOCODED_POINTS WHERE NAME = ?1",
                       [&](const Object_Ref& rs) {
                         seen = rs;
                         // Inside a lambda, ASSERT leaves only the lambda. The name then stays
                         // empty and the comparison after the call fails too.
                         ASSERT_FALSE(detail::At_End(rs));
                         name = detail::Field_Value(rs, "name").To_String();
                         EXPECT_EQ(rs.As<Recordset>()->LockType(), Lock_Optimistic);
                       },
                       {Variant("O'Brien")});
  EXPECT_EQ(name, "O'Brien");
  auto rs = seen.As<Recordset>();
  // The test still holds a reference here, so the pattern must have closed and detached the
  // recordset itself; waiting for the last reference to go would leave it open.
  EXPECT_FALSE(rs->Is_Open());
  EXPECT_TRUE(rs->ActiveConnection().Is_Nothing());
}

TEST_F(Record_Access, WritePatternCommitsOneTransaction) {
  std::int32_t id = 0;
  // The key -1 matches no row, so the query supplies just the columns and the flag true adds a
  // row. The second callback runs once the row has its key, which is 3 after the two rows of the
  // fixture.
  detail::Write_Pattern(
      "select * from GEOCODED_POINTS WHERE GEOCODED_POINT_ID = -1", true,
      [](Recordset& rs) { rs.Set_Field_Value("Name", Variant("new")); },
      [&](Recordset& rs) { id = rs.Field_Value("GEOCODED_POINT_ID").To_Long(); });
  EXPECT_EQ(id, 3);
  // With false, the row that the query found is changed in place. The empty function means that
  // nothing is to be read back afterwards.
  detail::Write_Pattern("select * from GEOCODED_POINTS WHERE GEOCODED_POINT_ID = ?1", false,
                        [](Recordset& rs) { rs.Set_Field_Value("LATITUDE", Variant(9.0f)); }, {},
                        {Variant(std::int32_t{3})});
  // The name from the first write is kept. The last column was never set and prints as nothing
  // after the final bar.
  EXPECT_EQ(db_.Query("SELECT * FROM GEOCODED_POINTS WHERE GEOCODED_POINT_ID = 3"), "3|new|9.0|");
}

TEST_F(Record_Access, FailuresWriteNothingAndReleaseTheConnection) {
  const std::string before = db_.Query("SELECT * FROM GEOCODED_POINTS");
  // Fails either while values are assigned, or in the second callback, when the row already has
  // its key and the insert has to be undone. One failure is a standard exception and the other a
  // library error, so cleanup cannot depend on the exception's type.
  const auto fails_in = [&](bool in_assign) {
    EXPECT_THROW(detail::Write_Pattern(
                     "select * from GEOCODED_POINTS WHERE GEOCODED_POINT_ID = -1", true,
                     [&](Recordset& rs) {
                       rs.Set_Field_Value("Name", Variant("half"));
                       if (in_assign) throw std::runtime_error("assign failed");
                     },
                     [&](Recordset&) {
                       if (!in_assign) Raise(error_number::Overflow);
                     }),
                 std::exception);
  };
  fails_in(true);
  fails_in(false);
  // A row that vanished: assigning fails at once.
  EXPECT_THROW(
      detail::Write_Pattern("select * from GEOCODED_POINTS WHERE GEOCODED_POINT_ID = 99", false,
                            [](Recordset& rs) { rs.Set_Field_Value("Name", Variant("x")); }, {}),
      Error);
  // An error raised by the caller's own callback must pass through the pattern unchanged in kind,
  // with the recordset and connection released on the way.
  EXPECT_THROW(detail::Read_Pattern("SELECT * FROM GEOCODED_POINTS",
                                    [](const Object_Ref&) { Raise(error_number::Overflow); }),
               Error);
  EXPECT_THROW(detail::Statement_Pattern("DELETE FROM NO_SUCH_TABLE"), Error);
  // Checked after all the failures above, so a row left behind by any one of them would show.
  EXPECT_EQ(db_.Query("SELECT * FROM GEOCODED_POINTS"), before);
  EXPECT_TRUE(Write_Lock_Free(db_));
}

TEST_F(Record_Access, StatementPatternRunsWithBoundParameters) {
  // The apostrophe in the bound value needs no doubling, unlike in the fixture's SQL literal.
  detail::Statement_Pattern("DELETE FROM GEOCODED_POINTS WHERE NAME = ?1", {Variant("O'Brien")});
  EXPECT_EQ(db_.Query("SELECT NAME FROM GEOCODED_POINTS"), "Smith");
}

TEST_F(Record_Access, PatternsUseTheThreadsConnectionString) {
  // The string is saved because it belongs to the thread, not to the fixture; it has to be put
  // back before the test ends.
  const std::string mine = detail::Get_Connection_String();
  detail::Set_Connection_String("");
  EXPECT_THROW(detail::Statement_Pattern("DELETE FROM GEOCODED_POINTS"), Error);
  // The path names a file that does not exist. Opening must fail, not create an empty database in
  // which SELECT 1 would succeed.
  detail::Set_Connection_String("Data Source=" + test::Unique_Path("absent"));
  EXPECT_THROW(detail::Read_Pattern("SELECT 1", [](const Object_Ref&) {}), Error);
  detail::Set_Connection_String(mine);
  EXPECT_EQ(db_.Query("SELECT count(*) FROM GEOCODED_POINTS"), "2");
}

// A host's own recordset: rows of named values, reached only by member name.
class Host_Recordset : public Object {
 public:
  // The keys of each row must already be case-folded, as name is, because Item folds the requested
  // name before looking it up.
  explicit Host_Recordset(std::vector<std::map<std::string, Variant>> rows)
      : rows_(std::move(rows)) {}
  // Answers EOF, MoveNext and Fields, and raises Member_Not_Found for other names. The invoke kind
  // is ignored, so a property read and a method call act alike.
  Variant Invoke(std::string_view member, Invoke_Kind, Args& args) override {
    // The end is the position one past the last row, so a recordset without rows is at its end
    // from the start.
    if (detail::Equal_Ignoring_Case(member, "EOF")) return Variant(position_ >= rows_.size());
    if (detail::Equal_Ignoring_Case(member, "MoveNext")) {
      ++position_;
      return Variant();
    }
    if (detail::Equal_Ignoring_Case(member, "Fields")) return Variant(Object_Ref(fields_));
    (void)args;
    Raise(error_number::Member_Not_Found);
  }
  struct Fields : Object {
    // A plain pointer, since the host already owns its Fields and a shared one back would form a
    // cycle that is never freed. It is valid only while the host lives.
    Host_Recordset* owner = nullptr;
    Variant Invoke(std::string_view member, Invoke_Kind, Args& args) override {
      if (!detail::Equal_Ignoring_Case(member, "Item")) Raise(error_number::Member_Not_Found);
      auto field = std::make_shared<Field>();
      // Copies the value from the row current at this call, so a Field obtained earlier does not
      // follow MoveNext. A position past the end or an unknown name makes at() throw.
      field->value =
          owner->rows_.at(owner->position_).at(detail::Fold_Case(args.at(0).To_String()));
      return Variant(Object_Ref(field));
    }
  };
  struct Field : Object {
    Variant value;
    Variant Invoke(std::string_view member, Invoke_Kind, Args&) override {
      if (!detail::Equal_Ignoring_Case(member, "Value")) Raise(error_number::Member_Not_Found);
      return value;
    }
  };
  // This initializer runs before rows_ and position_ are set up, because members are initialized
  // in order of declaration. It may store the pointer but must not read rows through it.
  std::shared_ptr<Fields> fields_ = [this] {
    auto f = std::make_shared<Fields>();
    f->owner = this;
    return f;
  }();

 private:
  std::vector<std::map<std::string, Variant>> rows_;
  std::size_t position_ = 0;
};

TEST(Record_Access_Late_Bound, RowsOfAHostRecordsetAreReadByName) {
  const Object_Ref rs(std::make_shared<Host_Recordset>(std::vector<std::map<std::string, Variant>>{
      {{"name", Variant("first")}}, {{"name", Variant("second")}}}));
  std::vector<std::string> names;
  while (!detail::At_End(rs)) {
    // The stored key is name, so asking for NAME also checks the folding. The host offers a single
    // route to a value: Fields, then Item with the name, then Value.
    names.push_back(detail::Field_Value(rs, "NAME").To_String());
    detail::Move_Next(rs);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"first", "second"}));
}

}  // namespace
}  // namespace morvek
