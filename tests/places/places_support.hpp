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
#include "support/database_test.hpp"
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

// The shared database fixture (support/database_test.hpp) with the points' own checks.
class Database_Test : public test::Database_Test {
 protected:
  int Point_Rows() const { return static_cast<int>(Count_Rows("GEOCODED_POINTS")); }

  // Counts every later insert and update of GEOCODED_POINTS, to prove a Save wrote nothing.
  void Log_Point_Writes() const { Db().Log_Writes("GEOCODED_POINTS", "GEOCODED_POINT_ID"); }
  int Point_Writes() const { return static_cast<int>(Count_Rows("GEOCODED_POINTS_WRITES")); }
  // The identifier of the point written last.
  std::string Last_Point_Written() const {
    return Query_Text("SELECT N FROM GEOCODED_POINTS_WRITES ORDER BY SEQ DESC");
  }
};

}  // namespace morvek::places_test
