// Connection: opening real files, the settings each connection gets, and the errors of
// files and providers that cannot be used.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "morvek/object.hpp"
#include "morvek/recordset.hpp"
#include "storage/connection_engine.hpp"
#include "support/engine_database.hpp"

namespace morvek {
namespace {

using test::Engine;
using test::Engine_Database;

// The first value `sql` gives on the connection's own engine connection.
std::int64_t Pragma(const Connection& c, const char* sql) {
  // The synchronous setting belongs to a connection and not to the file, so it has to be read
  // through the engine connection that c itself uses.
  auto statement = detail::Open_Engine_Of(&c, "test").Prepare(sql, "test");
  EXPECT_TRUE(statement->Step());
  return statement->Value(0, detail::Column_Kind::Plain).To_Long();
}

TEST(Connection, OpensAnExistingFileDurably) {
  Engine_Database db(Engine::SQLite, "connection");
  auto c = Connection::Create();
  // A Jet provider string, with an empty password and a further key after the path, still opens
  // the SQLite file.
  c->Open("Provider=Microsoft.Jet.OLEDB.4.0;Password=;Data Source=" + db.Path() +
          ";Persist Security Info=True");
  ASSERT_TRUE(c->Is_Open());
  EXPECT_EQ(Pragma(*c, "PRAGMA synchronous"), 2);  // FULL
  c->Close();
  EXPECT_FALSE(c->Is_Open());
  c->Close();  // closing twice is harmless
}

TEST(Connection, WaitsForALockAnotherConnectionHolds) {
  Engine_Database db(Engine::SQLite, "connection-lock");
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open_v2(db.Path().c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  // IMMEDIATE takes the write lock at once; a plain BEGIN would take none until its first
  // statement, and the insert below would not have to wait.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  // The lock is released from a second thread because this one is blocked inside Open until then.
  std::thread holder([other] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  });
  const auto start = std::chrono::steady_clock::now();
  auto rs = Recordset::Create();
  rs->Open("INSERT INTO EVENT_TYPES VALUES (1, 'a', 2, 'b')", Object_Ref(db.Connect()));
  const auto waited = std::chrono::steady_clock::now() - start;
  // The thread still uses the handle until its COMMIT returns, so the join must come before the
  // close.
  holder.join();
  sqlite3_close(other);
  // The limit is below the 300 ms sleep because the clock starts after the thread does, so part of
  // the sleep may already be over.
  EXPECT_GE(waited, std::chrono::milliseconds(250));
  EXPECT_EQ(db.Query("SELECT count(*) FROM EVENT_TYPES"), "1");
}

// One connection string that Open must refuse; the name only labels the trace.
struct Open_Failure {
  std::string name;
  std::string connection_string;
  std::string expected_text;  // part of the description
};

TEST(Connection, UnusableStringsAndFilesFailClearlyAndCreateNothing) {
  const std::string dir = test::Scratch_Dir().string();
  const std::string missing = test::Unique_Path("missing");
  const std::string garbage = test::Unique_Path("garbage");
  std::ofstream(garbage) << "this is not a database file, it is text long enough to have a "
                            "header of one hundred bytes ................................";
  // Read as an SQLite URI, mode=rwc would create the file and the open would succeed, so failure
  // here shows that the text is not taken as a URI.
  const std::string uri_file = "file:" + test::Unique_Path("uri") + "?mode=rwc";
  const Open_Failure cases[] = {
      {"missing file", "Data Source=" + missing, "unable to open database file"},
      {"folder", "Data Source=" + dir, "unable to open database file"},
      {"not a database", "Data Source=" + garbage, "file is not a database"},
      {"uri text", "Data Source=" + uri_file, "unable to open database file"},
      {"no data source", "Provider=SQLite;Password=s3cret", "names no database file"},
      {"empty string", "", "names no database file"},
      {"other provider", "Provider=SQLOLEDB;Password=s3cret;Data Source=" + missing,
       "\"SQLOLEDB\""},
  };
  for (const Open_Failure& c : cases) {
    SCOPED_TRACE(c.name);
    auto connection = Connection::Create();
    try {
      connection->Open(c.connection_string);
      // This records a failure without throwing, so the handler below runs only for errors from
      // Open. An exception of another type escapes and fails the test as well.
      ADD_FAILURE() << "opened";
    } catch (const Database_Error& e) {
      EXPECT_EQ(e.Number(), error_number::Database);
      EXPECT_EQ(e.Source(), "Morvek.Connection");
      EXPECT_NE(e.Description().find(c.expected_text), std::string::npos) << e.Description();
      // Two of the cases carry this password, and error texts must not repeat it.
      EXPECT_EQ(e.Description().find("s3cret"), std::string::npos) << e.Description();
    }
    EXPECT_FALSE(connection->Is_Open());
  }
  EXPECT_FALSE(std::filesystem::exists(missing));
  // Cuts the bare path out of the URI: for "file:/tmp/uri?mode=rwc" the question mark is at 13, so
  // 8 characters from position 5 give "/tmp/uri".
  EXPECT_FALSE(std::filesystem::exists(uri_file.substr(5, uri_file.find('?') - 5)));
  std::filesystem::remove(garbage);
}

TEST(Connection, ByNameMembers) {
  Engine_Database db(Engine::SQLite, "connection");
  const Object_Ref c = Create_Object("Morvek.Connection");
  c.Put("ConnectionString", Variant(db.Connection_String()));
  EXPECT_EQ(c.Get("ConnectionString").To_String(), db.Connection_String());
  // Storing the string opens nothing: State stays 0 until Open is called, and is 1 while the
  // connection is open.
  EXPECT_EQ(c.Get("State").To_Long(), 0);
  c.Call("Open");  // without an argument: its ConnectionString
  EXPECT_EQ(c.Get("State").To_Long(), 1);
  try {
    // Even the same string is refused while the connection is open; it must be closed first.
    c.Call("Open", {Variant(db.Connection_String())});
    ADD_FAILURE() << "opened twice";
  } catch (const Error& e) {
    EXPECT_EQ(e.Number(), database_error::Object_Open);
  }
  c.Call("Close");
  EXPECT_EQ(c.Get("State").To_Long(), 0);
  // The same object can be opened again after Close, here with the string passed directly and
  // three further arguments accepted.
  c.Call("Open", {Variant(db.Connection_String()), Variant(""), Variant(""), Variant(-1)});
  EXPECT_EQ(c.Get("State").To_Long(), 1);
}

}  // namespace
}  // namespace morvek
