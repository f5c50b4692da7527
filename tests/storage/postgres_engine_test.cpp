// The PostgreSQL engine on the private cluster: connection strings and their keys,
// error texts and SQLSTATEs without the password, statement text with markers, the
// variants of each column type both ways, transactions, lock waits, prepared statements
// over a long-lived connection, and a connection that outlives a server restart.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "morvek/database.hpp"
#include "morvek/error.hpp"
#include "morvek/recordset.hpp"
#include "storage/busy_wait.hpp"
#include "storage/connection_engine.hpp"
#include "storage/engine.hpp"
#include "storage/postgres/postgres_date_text.hpp"
#include "storage/postgres/postgres_values.hpp"
#include "storage/record_access.hpp"
#include "support/engine_test.hpp"
#include "support/expect_error.hpp"

namespace morvek {
namespace {

using test::Engine;
using test::Postgres_Cluster;

class Postgres_Engine : public test::Engine_Test {
 protected:
  const Postgres_Cluster& Cluster() const { return Postgres_Cluster::Get(); }
  // The error opening `text` raises.
  static Database_Error Open_Error(const std::string& text) {
    try {
      Connection::Create()->Open(text);
    } catch (const Database_Error& e) {
      return e;
    }
    ADD_FAILURE() << "opened";
    return Database_Error(0, "", "");
  }
  detail::Engine_Connection& Engine_Of(const std::shared_ptr<Connection>& c) {
    return detail::Open_Engine_Of(c.get(), "test");
  }
};

TEST_P(Postgres_Engine, KeysOfEveryKnownSpellingAndLibpqKeywordsReachTheServer) {
  const std::string text =
      "Provider=PostgreSQL;Server=127.0.0.1;Port=" + std::to_string(Cluster().Port()) +
      ";Initial Catalog=postgres;UID=morvek;PWD=" + Cluster().Password() +
      ";Persist Security Info=True;application_name=field unit 7;"
      "sslmode=disable;connect_timeout=5";
  auto rs = Recordset::Create();
  rs->Open(
      "SELECT current_setting('application_name') AS a, current_user AS u, "
      "current_database() AS d",
      Object_Ref([&] {
        auto c = Connection::Create();
        c->Open(text);
        return c;
      }()));
  EXPECT_EQ(rs->Field_Value("A").To_String(), "field unit 7");
  EXPECT_EQ(rs->Field_Value("u").To_String(), "morvek");
  EXPECT_EQ(rs->Field_Value("D").To_String(), "postgres");
}

// Whatever goes wrong at connecting, the text says what and never holds the password;
// the state is 08001 (libpq gives no SQLSTATE for a connection it could not make).
TEST_P(Postgres_Engine, ConnectionErrorsCarryTheReasonAndStateButNeverThePassword) {
  const std::string port = std::to_string(Cluster().Port());
  const std::string password = Cluster().Password();
  struct Case {
    std::string text;
    std::string shown;  // part of the description
  };
  const Case cases[] = {
      {"Provider=PostgreSQL;Host=127.0.0.1;Port=" + port +
           ";Database=postgres;User ID=morvek;Password=" + password + "x",
       "password authentication failed"},
      {"Provider=PostgreSQL;Host=127.0.0.1;Port=" + port + ";Database=nowhere;User ID=morvek;" +
           "Password=" + password,
       "\"nowhere\" does not exist"},
      // A missing ";" makes the password part of another value: refused before libpq or
      // the server could show it, whole or in parts (one host of a list, one word).
      {"Provider=PostgreSQL;Host=127.0.0.1;Port=" + port +
           ";User ID=morvek;Database=postgres Password=" + password,
       "database (\"postgres...\") names a password"},
      {"Provider=PostgreSQL;Host=nowhere.invalid,\"x\" PWD=" + password, "host"},
      {"Provider=PostgreSQL;Options=-c work_mem=1MB password=" + password, "options"},
      {"Provider=PostgreSQL;Host=127.0.0.1;Port=1;Database=postgres;Password=" + password,
       "Connection refused"},
      {"Provider=PostgreSQL;Host=127.0.0.1;Port=" + port + "x;Password=" + password,
       "invalid integer value \"" + port + "x\""},
      {"Provider=PostgreSQL;Host=127.0.0.1;Port=" + port +
           ";sslmode=sometimes;Password=" + password,
       "sslmode"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    const Database_Error e = Open_Error(c.text);
    EXPECT_EQ(e.Number(), error_number::Database);
    EXPECT_EQ(e.Source(), "Morvek.Connection");
    EXPECT_NE(e.Description().find(c.shown), std::string::npos) << e.Description();
    EXPECT_EQ(e.Description().find(password), std::string::npos) << e.Description();
    if (e.Description().find("names a password") == std::string::npos) {
      EXPECT_EQ(e.Engine_State(), "08001") << e.Description();
    }
  }
  // A key libpq does not know is refused by name, before anything is sent.
  const Database_Error unknown = Open_Error(Cluster().Connection_String("Colour=blue"));
  EXPECT_NE(unknown.Description().find("\"colour\""), std::string::npos);
  EXPECT_EQ(unknown.Description().find(password), std::string::npos);
}

TEST_P(Postgres_Engine, StatementErrorsCarryTheServersMessageAndState) {
  struct Case {
    const char* sql;
    const char* shown;
    const char* state;
  };
  const Case cases[] = {
      {"SELECT * FROM NO_SUCH_TABLE", "relation \"no_such_table\" does not exist", "42P01"},
      {"SELEKT 1", "syntax error", "42601"},
      {"SELECT 1; SELECT 2", "multiple commands", "42601"},
      {"INSERT INTO EVENT_TYPES (EVENT_TYPE_ID) VALUES (1)", "duplicate key", "23505"},
      {"INSERT INTO GPS_READINGS (GPS_READING_ID) VALUES (0)", "check constraint", "23514"},
  };
  Db().Exec("INSERT INTO EVENT_TYPES (EVENT_TYPE_ID) VALUES (1)");
  auto connection = Db().Connect();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    try {
      Recordset::Create()->Open(c.sql, Object_Ref(connection));
      ADD_FAILURE() << "ran";
    } catch (const Database_Error& e) {
      EXPECT_EQ(e.Number(), error_number::Database);
      EXPECT_EQ(e.Source(), "Morvek.Recordset");
      EXPECT_NE(e.Description().find(c.shown), std::string::npos) << e.Description();
      EXPECT_EQ(e.Engine_State(), c.state);
      EXPECT_NE(e.Description().find(std::string("SQLSTATE ") + c.state), std::string::npos);
    }
  }
  // The connection stays usable after every one of them.
  auto rs = Recordset::Create();
  rs->Open("SELECT count(*) AS n FROM EVENT_TYPES", Object_Ref(connection));
  EXPECT_EQ(rs->Field_Value("n").To_Long(), 1);
  // Text with nothing to run, or with a NUL that would hide the rest, is refused here.
  for (const std::string& sql : {std::string(" ; -- nothing"), std::string("SELECT 1\0; DROP", 16)})
    test::Expect_Error(error_number::Database,
                       [&] { Recordset::Create()->Open(sql, Object_Ref(connection)); });
}

// Markers are rewritten only where they are markers: in literals, quoted names, comments
// and dollar-quoted text they stay text, and parameters never become statement text.
TEST_P(Postgres_Engine, MarkersOutsideQuotesAreParametersAndNothingElse) {
  auto rs = Recordset::Create();
  rs->Open(
      "SELECT ?2::text AS b, '?1' AS literal, E'\\'?1' AS escaped, $$?1$$ AS dollar, "
      "$tag$ ?1 $tag$ AS tagged, ?1::int + 1 AS a /* ?3 */ -- ?3",
      Object_Ref(Db().Connect()), Cursor_Static, Lock_ReadOnly, Option_Text,
      {Variant(std::int32_t{41}), Variant("x'); DROP TABLE GPS_READINGS; --")});
  EXPECT_EQ(rs->Field_Value("a").To_Long(), 42);
  EXPECT_EQ(rs->Field_Value("b").To_String(), "x'); DROP TABLE GPS_READINGS; --");
  EXPECT_EQ(rs->Field_Value("literal").To_String(), "?1");
  EXPECT_EQ(rs->Field_Value("escaped").To_String(), "'?1");
  EXPECT_EQ(rs->Field_Value("dollar").To_String(), "?1");
  EXPECT_EQ(rs->Field_Value("tagged").To_String(), " ?1 ");
  EXPECT_EQ(Db().Count("GPS_READINGS"), 0);
  // A parameter the statement does not have.
  auto connection = Db().Connect();
  auto statement = Engine_Of(connection).Prepare("SELECT ?1::int", "test");
  test::Expect_Error(error_number::Invalid_Procedure_Call,
                     [&] { statement->Bind(2, Variant(std::int32_t{1})); });
}

// Every column type reads as the variant of its kind, and the same variants written
// back through a recordset store the same values.
TEST_P(Postgres_Engine, ColumnTypesReadAndWriteAsTheirKindsVariants) {
  Db().Exec(
      "CREATE TABLE KINDS (ID integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, "
      "I2 smallint, I4 integer, I8 bigint, F4 real, F8 double precision, N numeric, "
      "T text, V varchar(20), B boolean, D date, TS timestamp, TZ timestamptz, TM time, "
      "BY bytea, DS DAY_SERIAL, O citext);"
      "INSERT INTO KINDS (I2, I4, I8, F4, F8, N, T, V, B, D, TS, TZ, TM, BY, DS, O) VALUES "
      "(-7, 2147483647, 4294967296, 0.5, 36892.52400462963, 12.25, 'text', 'v', true, "
      "'2001-01-01', '2001-01-01 12:00:00.5', '2001-01-01 12:00:00+02', '06:00:00', "
      "'\\x00ff41', 36892.75, 'Ann')");
  auto rs = Db().Open("SELECT * FROM KINDS", Lock_Optimistic);
  struct Case {
    const char* column;
    Variant_Type type;
    Variant value;
  };
  const double noon_and_a_half = 36892.5 + 0.5 / 86400;
  const Case cases[] = {
      {"I2", Variant_Type::Long, Variant(std::int32_t{-7})},
      {"I4", Variant_Type::Long, Variant(std::int32_t{2147483647})},
      {"I8", Variant_Type::Double, Variant(4294967296.0)},
      {"F4", Variant_Type::Double, Variant(0.5)},
      {"F8", Variant_Type::Double, Variant(36892.52400462963)},
      {"N", Variant_Type::Double, Variant(12.25)},
      {"T", Variant_Type::String, Variant("text")},
      {"V", Variant_Type::String, Variant("v")},
      {"B", Variant_Type::Boolean, Variant(true)},
      {"D", Variant_Type::Date, Variant::Date(36892.0)},
      {"TS", Variant_Type::Date, Variant::Date(noon_and_a_half)},
      {"TZ", Variant_Type::Date, Variant::Date(36892.5 - 2.0 / 24)},  // in UTC
      {"TM", Variant_Type::Date, Variant::Date(0.25)},
      {"BY", Variant_Type::String,
       Variant(std::string("\0\xff"
                           "A",
                           3))},
      {"DS", Variant_Type::Date, Variant::Date(36892.75)},
      {"O", Variant_Type::String, Variant("Ann")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    const Variant v = rs->Field_Value(c.column);
    EXPECT_EQ(v.Type(), c.type);
    if (c.type == Variant_Type::String) {
      EXPECT_EQ(v.To_String(), c.value.To_String());
    } else {
      EXPECT_DOUBLE_EQ(v.To_Double(), c.value.To_Double());
    }
  }
  // Written back as read: a new row with every value, read back the same.
  auto copy = Db().Open("SELECT * FROM KINDS WHERE ID = -1", Lock_Pessimistic);
  copy->AddNew();
  for (const Case& c : cases) copy->Set_Field_Value(c.column, rs->Field_Value(c.column));
  copy->Update();
  EXPECT_EQ(copy->Field_Value("ID").To_Long(), 2);
  EXPECT_EQ(Db().Count("KINDS k1 JOIN KINDS k2 ON k1.ID = 1 AND k2.ID = 2 AND "
                       "(k1.I2, k1.I4, k1.I8, k1.F4, k1.F8, k1.N, k1.T, k1.V, k1.B, k1.D, "
                       "k1.TS, k1.TZ, k1.TM, k1.BY, k1.DS, k1.O) = (k2.I2, k2.I4, k2.I8, "
                       "k2.F4, k2.F8, k2.N, k2.T, k2.V, k2.B, k2.D, k2.TS, k2.TZ, k2.TM, "
                       "k2.BY, k2.DS, k2.O)"),
            1);
  // Values converted to the column's kind on the way in, as on SQLite.
  copy->AddNew();
  copy->Set_Field_Value("B", Variant(std::int32_t{5}));  // non-zero: true
  copy->Set_Field_Value("I4", Variant(3.0));             // a whole double: an integer
  copy->Set_Field_Value("F8", Variant("2.5"));           // number text to a number column
  copy->Set_Field_Value("TS", Variant::Date(-1.25));     // 1899-12-29 06:00
  copy->Update();
  EXPECT_EQ(Db().Rows("SELECT B, I4, F8, TS FROM KINDS WHERE ID = 3"),
            "-1|3|2.5|1899-12-29 06:00:00");
  EXPECT_EQ(copy->Field_Value("TS").To_Double(), -1.25);
  test::Expect_Error(error_number::Type_Mismatch,
                     [&] { copy->Set_Field_Value("F8", Variant("north")); });
  // Text holding NUL cannot be stored as text: refused instead of cut short.
  copy->AddNew();
  copy->Set_Field_Value("T", Variant(std::string("a\0b", 3)));
  test::Expect_Error(error_number::Database, [&] { copy->Update(); });
  copy->CancelUpdate();
  EXPECT_EQ(Db().Count("KINDS"), 3);
}

TEST_P(Postgres_Engine, DaySerialsRoundTripBitForBitAndOrderByTime) {
  const double serials[] = {36892.52400462963,    1.0 / 3, 2958465.9999999884,
                            45000.000001,         0.0,     1e-300,
                            36892.0 + 1.0 / 86400};
  for (double serial : serials) {
    SCOPED_TRACE(serial);
    const std::optional<double> back =
        detail::Serial_Of_Timestamp_Text(detail::Timestamp_Text_Of_Serial(serial));
    ASSERT_TRUE(back.has_value());
    EXPECT_NEAR(*back, serial, 1e-6 / 86400);  // timestamps keep microseconds
    auto rs = Db().Open("SELECT * FROM GPS_READINGS WHERE GPS_READING_ID = -1", Lock_Pessimistic);
    rs->AddNew();
    rs->Set_Field_Value("GMT", Variant::Date(serial));
    rs->Update();
    EXPECT_EQ(rs->Field_Value("GMT").To_Date(), serial);  // the column keeps every bit
  }
  EXPECT_EQ(Db().Rows("SELECT GMT FROM GPS_READINGS ORDER BY GMT LIMIT 2"), "0\n1e-300");
}

// A commit after a failed statement is a rollback, and says so.
TEST_P(Postgres_Engine, ACommitThatRollsBackIsAnError) {
  auto connection = Db().Connect();
  detail::Engine_Connection& engine = Engine_Of(connection);
  engine.Begin_Write("test");
  engine.Execute_Fixed("INSERT INTO EVENT_TYPES (EVENT_TYPE_ID) VALUES (1)", "test");
  test::Expect_Error(error_number::Database, [&] { engine.Execute_Fixed("SELECT 1/0", "test"); });
  try {
    engine.Commit("test");
    ADD_FAILURE() << "committed";
  } catch (const Database_Error& e) {
    EXPECT_EQ(e.Engine_State(), "25P02");
  }
  EXPECT_FALSE(engine.In_Transaction());
  EXPECT_EQ(Db().Count("EVENT_TYPES"), 0);
}

// A row another connection holds is waited for as long as the lock wait allows, then the
// save fails with the server's lock timeout and writes nothing.
TEST_P(Postgres_Engine, WaitingForALockedRowIsBounded) {
  Db().Exec("INSERT INTO GEOCODED_POINTS (NAME) VALUES ('held')");
  auto holder = Db().Connect();
  detail::Engine_Connection& engine = Engine_Of(holder);
  engine.Begin_Write("test");
  engine.Execute_Fixed("SELECT * FROM GEOCODED_POINTS FOR UPDATE", "test");
  const auto before = detail::Set_Lock_Wait_Limit(std::chrono::milliseconds(300));
  const auto start = std::chrono::steady_clock::now();
  try {
    detail::Statement_Pattern("UPDATE GEOCODED_POINTS SET NAME = 'changed'");
    ADD_FAILURE() << "not blocked";
  } catch (const Database_Error& e) {
    EXPECT_EQ(e.Engine_State(), "55P03") << e.Description();
  }
  const auto waited = std::chrono::steady_clock::now() - start;
  detail::Set_Lock_Wait_Limit(before);
  EXPECT_GE(waited, std::chrono::milliseconds(250));
  EXPECT_LT(waited, std::chrono::seconds(5));
  engine.Rollback();
  EXPECT_EQ(Db().Text("SELECT NAME FROM GEOCODED_POINTS"), "held");
}

// One connection preparing statement after statement keeps only a bounded number of
// them on the server, and a statement runs again after Reset with new parameters.
TEST_P(Postgres_Engine, PreparedStatementsAreReusedAndReleased) {
  auto connection = Db().Connect();
  detail::Engine_Connection& engine = Engine_Of(connection);
  auto statement = engine.Prepare("SELECT ?1::int * 2", "test");
  for (int i = 0; i < 3; ++i) {
    statement->Bind(1, Variant(std::int32_t{i}));
    ASSERT_TRUE(statement->Step());
    EXPECT_EQ(statement->Value(0, detail::Column_Kind::Plain).To_Long(), 2 * i);
    EXPECT_FALSE(statement->Step());
    statement->Reset();
  }
  for (int i = 0; i < 200; ++i) engine.Prepare("SELECT " + std::to_string(i), "test");
  auto count = engine.Prepare("SELECT count(*) FROM pg_prepared_statements", "test");
  ASSERT_TRUE(count->Step());
  EXPECT_LT(count->Value(0, detail::Column_Kind::Plain).To_Long(), 40);
}

// A connection kept across a server restart opens again at its next statement; one
// lost inside a transaction reports that, and works again once the transaction is ended.
TEST_P(Postgres_Engine, AConnectionOutlivesAServerRestart) {
  auto connection = Db().Connect();
  detail::Engine_Connection& engine = Engine_Of(connection);
  auto kept = engine.Prepare("SELECT ?1::text AS t", "test");
  Postgres_Cluster::Get().Stop(false);
  ASSERT_TRUE(Postgres_Cluster::Get().Start()) << Postgres_Cluster::Get().Failure();
  Db().Reconnect();
  auto rs = Recordset::Create();
  rs->Open("SELECT 7 AS n", Object_Ref(connection));
  EXPECT_EQ(rs->Field_Value("n").To_Long(), 7);
  kept->Bind(1, Variant("again"));  // prepared before the restart: prepared again
  ASSERT_TRUE(kept->Step());
  EXPECT_EQ(kept->Value(0, detail::Column_Kind::Plain).To_String(), "again");
  kept->Reset();

  engine.Begin_Write("test");
  Postgres_Cluster::Get().Stop(true);
  ASSERT_TRUE(Postgres_Cluster::Get().Start()) << Postgres_Cluster::Get().Failure();
  Db().Reconnect();
  try {
    engine.Execute_Fixed("INSERT INTO EVENT_TYPES (EVENT_TYPE_ID) VALUES (1)", "test");
    ADD_FAILURE() << "ran on a lost transaction";
  } catch (const Database_Error& e) {
    // The server's farewell (admin shutdown, 57P01) when it arrived, else the lost line.
    EXPECT_TRUE(e.Engine_State() == "57P01" || e.Engine_State() == "08006") << e.Description();
  }
  test::Expect_Error(error_number::Database, [&] { engine.Commit("test"); });
  engine.Rollback();
  EXPECT_FALSE(engine.In_Transaction());
  engine.Execute_Fixed("INSERT INTO EVENT_TYPES (EVENT_TYPE_ID) VALUES (2)", "test");
  EXPECT_EQ(Db().Rows("SELECT EVENT_TYPE_ID FROM EVENT_TYPES"), "2");
}

TEST_P(Postgres_Engine, CreatingTheTablesTwiceChangesNothing) {
  try {
    Create_Database_For_Connection(Db().Connection_String());
    ADD_FAILURE() << "created again";
  } catch (const Database_Error& e) {
    EXPECT_NE(e.Description().find("already exists"), std::string::npos) << e.Description();
    EXPECT_EQ(e.Description().find(Cluster().Password()), std::string::npos);
    EXPECT_EQ(e.Engine_State(), "42710");
  }
  EXPECT_EQ(Db().Count("pg_tables WHERE schemaname = '" + Db().Schema() + "'"), 4);
}

INSTANTIATE_TEST_SUITE_P(PostgreSQL, Postgres_Engine, ::testing::Values(Engine::PostgreSQL),
                         test::Engine_Name);

}  // namespace
}  // namespace morvek
