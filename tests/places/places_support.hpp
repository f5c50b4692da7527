#pragma once
// Shared fixtures of the places tests: a host object with a position, error checks and
// a fresh database on each engine.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "common/member_table.hpp"
#include "morvek/database.hpp"
#include "morvek/error.hpp"
#include "morvek/geocoded_point.hpp"
#include "morvek/object.hpp"
#include "morvek/variant.hpp"
#include "support/engine_database.hpp"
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

// A fresh database with all tables on the suite's engine, made the calling thread's
// shared database (instantiate suites with test::All_Engines()).
class Database_Test : public test::Engine_Test {
 protected:
  // Runs SQL straight on the database, outside the library.
  void Exec(const std::string& sql) const { Db().Exec(sql); }

  // The first column of the first row of a query, as text ("" for no row or NULL).
  std::string Scalar(const std::string& sql) const {
    const std::string text = Db().Text(sql);
    return text == "(no row)" || text == "NULL" ? "" : text;
  }

  int Point_Rows() const { return std::stoi(Scalar("SELECT COUNT(*) FROM GEOCODED_POINTS")); }

  // Counts every later insert and update of GEOCODED_POINTS, to prove a Save wrote nothing.
  void Log_Point_Writes() const { Db().Log_Writes("GEOCODED_POINTS", "GEOCODED_POINT_ID"); }
  int Point_Writes() const {
    return std::stoi(Scalar("SELECT COUNT(*) FROM GEOCODED_POINTS_WRITES"));
  }
  // The identifier of the point written last.
  std::string Last_Point_Written() const {
    return Scalar("SELECT N FROM GEOCODED_POINTS_WRITES ORDER BY SEQ DESC");
  }

  // An open static recordset over `sql` on its own connection (closed with the objects).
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

}  // namespace morvek::places_test
