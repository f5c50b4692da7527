// Recordset reading: the kinds of field values, names without regard to case, the
// static snapshot, moving, and the errors of queries, columns and positions.

#include <gtest/gtest.h>

#include "morvek/object.hpp"
#include "morvek/recordset.hpp"
#include "support/engine_database.hpp"

namespace morvek {
namespace {

using test::Engine;
using test::Engine_Database;

// Fills a SQLite table with ordinary and edge values, then reads it back through recordsets.
// Opening a query copies its rows into a snapshot with a current row; fields are read from that
// row, and the move methods change it. Statements without rows and failed opens leave the
// recordset closed. Most tests use the typed methods, while the last one reaches the same
// behaviour through member names alone. Every test starts from a fresh database, so deleting rows
// in one does not affect another.
class Recordset_Read : public ::testing::Test {
 protected:
  void SetUp() override {
    // Rows 2 and 3 carry the edge cases: an integer too large for 32 bits, empty text beside NULL,
    // a flag that is neither 0 nor -1, and text in a NUMERIC column, which SQLite stores as text
    // when it does not look like a number.
    db_.Query(
        "CREATE TABLE KINDS (ID INTEGER PRIMARY KEY, I INTEGER, R REAL, T TEXT, B BLOB, "
        "D DATETIME, F BOOLEAN, G BIT, N NUMERIC);"
        "INSERT INTO KINDS VALUES (1, 42, 2.5, 'text', x'414243', 36892.75, -1, 1, 7);"
        "INSERT INTO KINDS VALUES (2, 3000000000, NULL, '', NULL, 36892, 0, 0, NULL);"
        "INSERT INTO KINDS VALUES (3, -7, 1e300, 'x', NULL, NULL, 5, NULL, 'abc');");
  }
  Engine_Database db_{Engine::SQLite, "recordset-read"};
};

struct Kind_Case {
  std::int32_t id;
  const char* column;
  Variant_Type type;
  const char* text;  // To_String of the value, "" for Null
};

TEST_F(Recordset_Read, FieldValuesHaveTheColumnsKinds) {
  // A declared date or boolean type decides the kind, so the plain integer 36892 in D reads as a
  // Date and 1 in G as a Boolean. Elsewhere the stored value decides: N gives a Long for 7 but a
  // String for abc. NULL stays Null even in a date column.
  const Kind_Case cases[] = {
      {1, "I", Variant_Type::Long, "42"},
      {2, "I", Variant_Type::Double, "3000000000"},  // beyond 32 bits
      {3, "I", Variant_Type::Long, "-7"},
      {1, "R", Variant_Type::Double, "2.5"},
      {2, "R", Variant_Type::Null, ""},
      {1, "T", Variant_Type::String, "text"},
      {2, "T", Variant_Type::String, ""},
      {1, "B", Variant_Type::String, "ABC"},
      {1, "D", Variant_Type::Date, ""},
      {2, "D", Variant_Type::Date, ""},
      {3, "D", Variant_Type::Null, ""},
      {1, "F", Variant_Type::Boolean, ""},
      {2, "F", Variant_Type::Boolean, ""},
      {3, "F", Variant_Type::Boolean, ""},  // 5: any non-zero is true
      {1, "G", Variant_Type::Boolean, ""},
      {1, "N", Variant_Type::Long, "7"},
      {3, "N", Variant_Type::String, "abc"},
  };
  for (const Kind_Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " " + c.column);
    auto rs = db_.Open("SELECT * FROM KINDS WHERE ID = " + std::to_string(c.id));
    const Variant v = rs->Field_Value(c.column);
    EXPECT_EQ(v.Type(), c.type);
    // Dates, booleans and Null have no expected text in the table, so just their type is compared
    // here. Strings are always compared, which lets the empty text of row 2 be checked as a real
    // value.
    const bool has_text = c.type == Variant_Type::String || c.type == Variant_Type::Long ||
                          (c.type == Variant_Type::Double && *c.text != '\0');
    if (has_text) {
      EXPECT_EQ(v.To_String(), c.text);
    }
  }
  auto rs = db_.Open("SELECT * FROM KINDS ORDER BY ID");
  // The fraction .75 is exact in binary, so plain equality is enough.
  EXPECT_EQ(rs->Field_Value("D").To_Date(), 36892.75);
  EXPECT_TRUE(rs->Field_Value("F").To_Boolean());
  rs->MoveNext();
  EXPECT_FALSE(rs->Field_Value("F").To_Boolean());
  rs->MoveNext();
  EXPECT_TRUE(rs->Field_Value("F").To_Boolean());
  EXPECT_EQ(rs->Field_Value("R").To_Double(), 1e300);
}

TEST_F(Recordset_Read, ExpressionColumnsTakeTheValuesKind) {
  // Computed columns have no declared type in SQLite, which leaves the value itself to decide the
  // kind.
  auto rs =
      db_.Open("SELECT 1 + 1 AS SUM_, 0.5 AS HALF, 'a' || 'b' AS JOINED, NULL AS MISSING_VALUE");
  EXPECT_EQ(rs->Field_Value("sum_").Type(), Variant_Type::Long);
  EXPECT_EQ(rs->Field_Value("half").Type(), Variant_Type::Double);
  EXPECT_EQ(rs->Field_Value("Joined").To_String(), "ab");
  EXPECT_TRUE(rs->Field_Value("MISSING_VALUE").Is_Null());
}

TEST_F(Recordset_Read, MovesThroughTheSnapshotToItsEnd) {
  auto rs = db_.Open("SELECT id, t FROM KINDS ORDER BY ID");
  EXPECT_EQ(rs->Record_Count(), 3);
  EXPECT_FALSE(rs->At_BOF());
  std::vector<std::int32_t> ids;
  while (!rs->At_EOF()) {
    ids.push_back(rs->Field_Value("ID").To_Long());  // column names ignore case
    rs->MoveNext();
  }
  EXPECT_EQ(ids, (std::vector<std::int32_t>{1, 2, 3}));
  // The unary plus turns each lambda into a plain function pointer. Two lambdas have different
  // types and could not share one initializer list otherwise.
  for (auto at_end :
       {+[](Recordset& r) { r.MoveNext(); }, +[](Recordset& r) { (void)r.Field_Value("ID"); }}) {
    try {
      // The loop above left the recordset at its end, where moving on and reading a field must
      // both raise an error.
      at_end(*rs);
      ADD_FAILURE() << "worked at the end";
    } catch (const Error& e) {
      EXPECT_EQ(e.Number(), database_error::No_Current_Record);
      EXPECT_EQ(e.Source(), "Morvek.Recordset");
    }
  }
  // Going back from the end works because the rows are held in the snapshot and need no second
  // query.
  rs->MoveFirst();
  EXPECT_EQ(rs->Field_Value("id").To_Long(), 1);

  auto empty = db_.Open("SELECT * FROM KINDS WHERE ID = -1");
  // With no rows, the beginning and the end are both true at once, while a filled recordset starts
  // with neither.
  EXPECT_TRUE(empty->At_EOF());
  EXPECT_TRUE(empty->At_BOF());
  EXPECT_EQ(empty->Record_Count(), 0);
}

TEST_F(Recordset_Read, SnapshotDoesNotSeeLaterChangesAndHoldsNoLock) {
  auto rs = db_.Open("SELECT * FROM KINDS");
  // Another process can write while the recordset is open: it holds no lock.
  db_.Query("DELETE FROM KINDS; INSERT INTO KINDS (ID) VALUES (9);");
  // The table now holds one row, so a count of 3 can come only from the rows copied at opening.
  EXPECT_EQ(rs->Record_Count(), 3);
  EXPECT_EQ(rs->Field_Value("T").To_String(), "text");
}

TEST_F(Recordset_Read, UnknownColumnsAndRejectedQueriesRaiseClearErrors) {
  auto rs = db_.Open("SELECT * FROM KINDS");
  try {
    (void)rs->Field_Value("NO_SUCH_COLUMN");
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_EQ(e.Number(), database_error::Column_Not_Found);
    // The message has to contain the requested name, so that a caller can tell which column was
    // wrong.
    EXPECT_NE(e.Description().find("NO_SUCH_COLUMN"), std::string::npos);
  }
  struct Bad_Query {
    const char* sql;
    const char* text;
  };
  // Each text is a fragment searched for within the description, so the wording around it may
  // differ.
  for (const Bad_Query& q :
       {Bad_Query{"SELECT * FROM NO_SUCH_TABLE", "no such table: NO_SUCH_TABLE"},
        Bad_Query{"SELEKT 1", "syntax error"},
        Bad_Query{"SELECT * FROM GPS_READINGS WHERE GPS_READING_ID = ", "incomplete input"},
        Bad_Query{"", "no statement"},
        Bad_Query{"SELECT 1; DELETE FROM KINDS", "more than one statement"}}) {
    SCOPED_TRACE(q.sql);
    // A new recordset for each query keeps one failure from influencing the next.
    auto r = Recordset::Create();
    try {
      r->Open(q.sql, Object_Ref(db_.Connect()), Cursor_Static, Lock_Optimistic);
      ADD_FAILURE() << "ran";
    } catch (const Database_Error& e) {
      EXPECT_EQ(e.Number(), error_number::Database);
      EXPECT_EQ(e.Source(), "Morvek.Recordset");
      EXPECT_NE(e.Description().find(q.text), std::string::npos) << e.Description();
    }
    // A failed open must leave the object closed, not half open with no rows.
    EXPECT_FALSE(r->Is_Open());
  }
  EXPECT_EQ(db_.Query("SELECT count(*) FROM KINDS"), "3");  // the second statement never ran
}

TEST_F(Recordset_Read, StatementsRunAndLeaveTheRecordsetClosed) {
  auto rs = Recordset::Create();
  // The option is spelled out because the parameters come after it in the argument list.
  rs->Open("DELETE FROM KINDS WHERE ID = ?1", Object_Ref(db_.Connect()), Cursor_Static,
           Lock_Optimistic, Option_Text, {Variant(std::int32_t{2})});
  EXPECT_FALSE(rs->Is_Open());
  EXPECT_EQ(db_.Query("SELECT group_concat(ID) FROM KINDS"), "1,3");
  // Asking a closed recordset for its end raises Object_Closed; answering true would make a
  // statement look like a query that found nothing.
  try {
    (void)rs->At_EOF();
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_EQ(e.Number(), database_error::Object_Closed);
  }
}

TEST_F(Recordset_Read, ByNameMembersAndFields) {
  const Object_Ref c = Create_Object("Morvek.Connection");
  c.Call("Open", {Variant(db_.Connection_String())});
  const Object_Ref rs = Create_Object("Morvek.Recordset");
  // The arguments follow the order of the typed Open: statement, connection, cursor, lock and
  // option. The fourth is read back below as Lock_Optimistic.
  rs.Call("Open", {Variant("SELECT ID, T FROM KINDS ORDER BY ID"), Variant(c), Variant(3),
                   Variant(3), Variant(1)});
  EXPECT_EQ(rs.Get("State").To_Long(), 1);
  EXPECT_EQ(rs.Get("LockType").To_Long(), Lock_Optimistic);
  EXPECT_EQ(rs.Get("RecordCount").To_Long(), 3);
  EXPECT_FALSE(rs.Get("EOF").To_Boolean());
  const Object_Ref fields = rs.Get("Fields").To_Object();
  EXPECT_EQ(fields.Get("Count").To_Long(), 2);
  // Numbers passed to Item count from 0, so 1 is the second column. With two columns, 2 is the
  // first number out of range, as the failing call further down checks.
  EXPECT_EQ(fields.Call("Item", {Variant(std::int32_t{1})}).To_Object().Get("Name").To_String(),
            "T");
  // This object is kept across the MoveNext below to show that it is tied to the column and not to
  // the row it was taken from.
  const Object_Ref t = fields.Call("Item", {Variant("t")}).To_Object();
  EXPECT_EQ(t.Get("Value").To_String(), "text");
  rs.Call("MoveNext");
  EXPECT_EQ(t.Get("Value").To_String(), "");  // a Field reads the current row
  // Giving Fields an argument selects the item directly, with the same result as calling Item on
  // the collection.
  EXPECT_EQ(rs.Get("Fields", {Variant("ID")}).To_Object().Get("Value").To_Long(), 2);
  try {
    fields.Call("Item", {Variant(std::int32_t{2})});
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_EQ(e.Number(), database_error::Column_Not_Found);
  }
  EXPECT_TRUE(rs.Get("ActiveConnection").To_Object() == c);
  // Assigning an empty reference detaches the connection while the recordset stays open, since its
  // rows no longer depend on it.
  rs.Put_Ref("ActiveConnection", Object_Ref());
  EXPECT_TRUE(rs.Get("ActiveConnection").To_Object().Is_Nothing());
  EXPECT_EQ(rs.Get("Fields", {Variant("ID")}).To_Object().Get("Value").To_Long(), 2);  // detached
  rs.Call("Close");
  EXPECT_EQ(rs.Get("State").To_Long(), 0);

  // A connection string in place of the connection opens one for the recordset.
  const Object_Ref own = Create_Object("Morvek.Recordset");
  // Cursor, lock and option are left out here, so opening by name must work with the first two
  // arguments alone.
  own.Call("Open", {Variant("SELECT count(*) AS N FROM KINDS"), Variant(db_.Connection_String())});
  EXPECT_EQ(own.Get("Fields", {Variant("N")}).To_Object().Get("Value").To_Long(), 3);
}

}  // namespace
}  // namespace morvek
