// A host object written with the public member table, as its header shows: it serves as a
// GPS event sink and answers by name like the library's own classes.

#include <gtest/gtest.h>

#include <cstdint>

#include "morvek/member_table.hpp"
#include "support/expect_error.hpp"

namespace morvek::test {
namespace {

class Fix_Counter : public Object {
 public:
  int fixes = 0;
  Variant Invoke(std::string_view member, Invoke_Kind kind, Args& args) override {
    static const auto members = [] {
      Member_Table<Fix_Counter> t;
      t.Method("NewReading", 1, [](Fix_Counter& c, Args&) {
        ++c.fixes;
        return Variant();
      });
      t.Get("Fixes", 0, [](Fix_Counter& c, Args&) { return Variant(std::int32_t{c.fixes}); });
      t.Put("Fixes", 1, [](Fix_Counter& c, Args& a) {
        c.fixes = Put_Value(a).To_Long();
        return Variant();
      });
      return t;
    }();
    return members.Invoke(*this, member, kind, args);
  }
};

TEST(Host_Member_Table, AnswersByNameAsTheLibrarysClassesDo) {
  Object_Ref counter(std::make_shared<Fix_Counter>());
  counter.Call("newreading", {Variant(Object_Ref())});
  counter.Call("NEWREADING");  // the argument is optional within its count
  EXPECT_EQ(counter.Get("fixes").To_Long(), 2);
  counter.Put("Fixes", Variant(std::int16_t{7}));
  EXPECT_EQ(counter.Call("Fixes").To_Long(), 7);  // a property read as a method call
  Expect_Error(error_number::Wrong_Argument_Count, [&] {
    counter.Call("NewReading", {Variant(), Variant()});
  });
  Expect_Error(error_number::Member_Not_Found, [&] { counter.Call("Unlocked"); });
  Expect_Error(error_number::Member_Not_Found, [&] { counter.Put("Nothing_Here", Variant()); });
}

}  // namespace
}  // namespace morvek::test
