/*
 * Drives a small host class through Object_Ref by member name. Get, Put and Call reach its Invoke,
 * which finds the entry for the name and kind of access and runs it on that instance. The tests
 * check name matching, arguments written back to the caller, error numbers, and creation through
 * the class registry.
 */
#include <gtest/gtest.h>

#include "common/member_table.hpp"
#include "morvek/morvek.hpp"
#include "support/expect_error.hpp"

namespace morvek {
namespace {

// A host-defined class: one property, one method with an out argument.
class Counter : public Object {
 public:
  std::int32_t value = 0;
  Variant Invoke(std::string_view member, Invoke_Kind kind, Args& args) override {
    // Built once, on the first Invoke, and shared by all Counter objects. The entries therefore
    // capture nothing and get the instance as a parameter.
    static const auto table = [] {
      detail::Member_Table<Counter> t;
      t.Get("Value", [](Counter& c, Args&) { return Variant(c.value); });
      t.Put("Value", [](Counter& c, Args& a) {
        c.value = detail::Put_Value(a).To_Long();
        return Variant();
      });
      t.Method("Double_Into", [](Counter& c, Args& a) {
        // Must come before the write to a[0], which needs a vector with at least one element.
        detail::Require_Args(a, 1);
        a[0] = Variant(c.value * 2);
        return Variant();
      });
      t.Method("Add", [](Counter& c, Args& a) {
        // An argument left off and one passed as Missing both add 1; a given 4 takes 6 to 10.
        c.value += detail::Arg_Missing(a, 0) ? 1 : a[0].To_Long();
        return Variant(c.value);
      });
      return t;
    }();
    return table.Invoke(*this, member, kind, args);
  }
};

using test::Error_Number_Of;

TEST(ObjectDispatch, NamesIgnoreLetterCase) {
  Object_Ref c(std::make_shared<Counter>());
  c.Put("VALUE", Variant(std::int32_t{4}));
  EXPECT_EQ(c.Get("value").To_Long(), 4);
  EXPECT_EQ(c.Call("add").To_Long(), 5);                        // optional argument left off
  EXPECT_EQ(c.Call("Add", {Variant::Missing()}).To_Long(), 6);  // given as missing
  EXPECT_EQ(c.Call("Add", {Variant(std::int32_t{4})}).To_Long(), 10);
}

TEST(ObjectDispatch, OutArgumentsAreWrittenIntoTheVector) {
  Object_Ref c(std::make_shared<Counter>());
  c.Put("Value", Variant(std::int32_t{21}));
  Args args{Variant()};
  c.Call("Double_Into", args);
  EXPECT_EQ(args[0].To_Long(), 42);
}

TEST(ObjectDispatch, Errors) {
  Object_Ref c(std::make_shared<Counter>());
  EXPECT_EQ(Error_Number_Of([&] { c.Get("Nope"); }), 438);
  // Double_Into exists, but only as a method, so a Put fails like an unknown name.
  EXPECT_EQ(Error_Number_Of([&] { c.Put("Double_Into", Variant()); }), 438);
  EXPECT_EQ(Error_Number_Of([&] { c.Put("Value", Variant("x")); }), 13);
  EXPECT_EQ(Error_Number_Of([] { Object_Ref().Get("Value"); }), 91);
  EXPECT_EQ(Error_Number_Of([] { Create_Object("Morvek.No_Such_Class"); }), 429);
}

TEST(ObjectRegistry, HostClassesCanBeRegistered) {
  Register_Class("Host.Counter", [] { return Object_Ref(std::make_shared<Counter>()); });
  Object_Ref c = Create_Object("host.COUNTER");
  ASSERT_TRUE(c.As<Counter>());
  Object_Ref same = c;
  EXPECT_TRUE(same == c);
  // Both counters hold 0, so this shows that == compares identity, not contents.
  EXPECT_FALSE(Create_Object("Host.Counter") == c);
}

TEST(ErrorTexts, StandardNumbers) {
  EXPECT_EQ(Error::Standard(457).Description(),
            "This key is already associated with an element of this collection");
  EXPECT_EQ(Error::Standard(91).Description(), "Object variable or With block variable not set");
  EXPECT_EQ(error_number::Invalid_Metric, -2147220991);
}

}  // namespace
}  // namespace morvek
