#pragma once
// The fixtures of tests that work on a stored database: Database_Test, a fresh database of
// the library's empty tables on each engine of the suite (instantiate it with
// test::All_Engines()), and Database_File_Test, an SQLite file of the test's own for the
// tests of file faults and of forked writers. Each is the thread's database while the test
// runs.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "morvek/object.hpp"
#include "morvek/variant.hpp"
#include "support/engine_database.hpp"
#include "support/engine_test.hpp"
#include "support/saved_records.hpp"

namespace morvek::test {

class Database_Test : public Engine_Test {
 protected:
  // Runs SQL straight on the database, outside the library.
  void Exec(const std::string& sql) const { Db().Exec(sql); }

  // The first column of the first row of `sql` as an integer (nullopt for no row or NULL).
  std::optional<std::int64_t> Query_Int(const std::string& sql) const { return Db().Int(sql); }
  // The same as text ("" for no row, "NULL" for NULL).
  std::string Query_Text(const std::string& sql) const {
    const std::string text = Db().Text(sql);
    return text == "(no row)" ? "" : text;
  }
  std::int64_t Count_Rows(const std::string& table) const { return Db().Count(table); }

  void Insert_Event_Type(std::int32_t id, const std::string& name, std::int32_t category,
                         const std::string& icon) const {
    Exec("INSERT INTO EVENT_TYPES (EVENT_TYPE_ID, NAME, EVENT_CATEGORY_ID, ICON) VALUES (" +
         std::to_string(id) + ", '" + name + "', " + std::to_string(category) + ", '" + icon +
         "')");
  }

  // An open static recordset over `sql` on its own connection, opened by name as a host
  // opens one (closed with the objects).
  Object_Ref Open_Recordset(const std::string& sql) const {
    Object_Ref connection = Create_Object("Morvek.Connection");
    Args open{Variant(Db().Connection_String()), Variant(""), Variant(""),
              Variant(std::int32_t{-1})};
    connection.Call("Open", open);
    Object_Ref rs = Create_Object("Morvek.Recordset");
    Args args{Variant(sql), Variant(connection), Variant(std::int32_t{3}), Variant(std::int32_t{3}),
              Variant(std::int32_t{1})};
    rs.Call("Open", args);
    return rs;
  }
};

// Keeps no connection open between its queries, so that the test may fork processes
// that write to the file.
class Database_File_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    db_ = std::make_unique<Engine_Database>(Engine::SQLite, "file");
    path_ = db_->Path();
  }
  void TearDown() override { db_.reset(); }

  // The first column of the first row of `sql` as text ("(no row)" when there is none).
  std::string Query_Text(const std::string& sql) const { return db_->Text(sql); }

  std::filesystem::path path_;

 private:
  std::unique_ptr<Engine_Database> db_;
};

}  // namespace morvek::test
