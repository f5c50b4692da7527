#pragma once
// Shared fixtures of the places tests: a host object with a position, error checks and
// a real database file in the scratch directory.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <unistd.h>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "common/member_table.hpp"
#include "morvek/database.hpp"
#include "morvek/error.hpp"
#include "morvek/geocoded_point.hpp"
#include "morvek/object.hpp"
#include "morvek/variant.hpp"
#include "support/expect_error.hpp"

namespace morvek::places_test {

using test::Error_Number_Of;

inline std::shared_ptr<Geocoded_Point> Make_Point(float latitude, float longitude,
                                                  std::string name = "") {
  auto p = Geocoded_Point::Create();
  p->Set_Name(std::move(name));
  p->Set_Latitude(latitude);
  p->Set_Longitude(longitude);
  return p;
}

inline Variant As_Variant(const std::shared_ptr<Object>& object) {
  return Variant(Object_Ref(object));
}

// A host object with only Latitude and Longitude, whose values may be any variant.
class Host_Position : public Object {
 public:
  Host_Position(Variant latitude, Variant longitude)
      : latitude_(std::move(latitude)), longitude_(std::move(longitude)) {}
  Variant Invoke(std::string_view member, Invoke_Kind kind, Args&) override {
    if (kind == Invoke_Kind::Get && detail::Equal_Ignoring_Case(member, "Latitude"))
      return latitude_;
    if (kind == Invoke_Kind::Get && detail::Equal_Ignoring_Case(member, "Longitude"))
      return longitude_;
    Raise(error_number::Member_Not_Found);
  }

 private:
  Variant latitude_, longitude_;
};

// A fresh database file with all tables, made the calling thread's shared database.
class Database_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("MORVEK_TEST_TMP");
    std::filesystem::path dir = tmp ? tmp : std::filesystem::temp_directory_path() / "morvek";
    std::filesystem::create_directories(dir);
    static std::atomic<int> serial{0};
    path_ = (dir / ("places_" + std::to_string(getpid()) + "_" + std::to_string(serial++) + ".db"))
                .string();
    std::filesystem::remove(path_);
    Create_Database(path_);
    Create_Object("Morvek.Database").Put("ConnectionString", Variant("Data Source=" + path_));
  }
  void TearDown() override {
    Create_Object("Morvek.Database").Put("ConnectionString", Variant(""));
    std::filesystem::remove(path_);
  }

  // Runs SQL straight on the file, outside the library.
  void Exec(const std::string& sql) const {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    std::string text = message ? message : "";
    sqlite3_free(message);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << sql << ": " << text;
  }

  // The first column of the first row of a query, as text ("" for no row or NULL).
  std::string Scalar(const std::string& sql) const {
    sqlite3* db = nullptr;
    sqlite3_open(path_.c_str(), &db);
    sqlite3_stmt* stmt = nullptr;
    std::string value;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL)
      value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return value;
  }

  int Point_Rows() const { return std::stoi(Scalar("SELECT COUNT(*) FROM GEOCODED_POINTS")); }

  // Counts every later insert and update of GEOCODED_POINTS, to prove a Save wrote nothing.
  void Log_Point_Writes() const {
    Exec(
        "CREATE TABLE POINT_WRITES (N INTEGER);"
        "CREATE TRIGGER POINT_INSERTED AFTER INSERT ON GEOCODED_POINTS "
        "BEGIN INSERT INTO POINT_WRITES VALUES (NEW.GEOCODED_POINT_ID); END;"
        "CREATE TRIGGER POINT_UPDATED AFTER UPDATE ON GEOCODED_POINTS "
        "BEGIN INSERT INTO POINT_WRITES VALUES (NEW.GEOCODED_POINT_ID); END;");
  }
  int Point_Writes() const { return std::stoi(Scalar("SELECT COUNT(*) FROM POINT_WRITES")); }

  // An open static recordset over `sql` on its own connection (closed with the objects).
  Object_Ref Open_Recordset(const std::string& sql) const {
    Object_Ref connection = Create_Object("Morvek.Connection");
    Args open{Variant("Data Source=" + path_), Variant(""), Variant(""), Variant(std::int32_t{-1})};
    connection.Call("Open", open);
    Object_Ref rs = Create_Object("Morvek.Recordset");
    Args args{Variant(sql), Variant(connection), Variant(std::int32_t{3}), Variant(std::int32_t{3}),
              Variant(std::int32_t{1})};
    rs.Call("Open", args);
    return rs;
  }

  std::string path_;
};

}  // namespace morvek::places_test
