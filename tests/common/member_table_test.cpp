// Member_Table's typed binders on a host class: how each argument converts and in which
// order, what is required, optional or written back, and the description every binder
// gives of its member; the earlier handler registrations beside them; the lookup, which
// ignores letter case and allocates nothing.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "morvek/member_table.hpp"
#include "morvek/object.hpp"
#include "support/count_allocations.hpp"
#include "support/expect_error.hpp"

namespace morvek::test {
namespace {

// A host object built with the binders, one member per kind of binding.
class Gauge : public Object {
 public:
  float Level() const noexcept { return level_; }
  void Set_Level(float level) { level_ = level; }
  const std::string& Label() const noexcept { return label_; }
  // The signature drives the binding: the float parameter is described as "Single" and the
  // std::int32_t one as "Long", and arguments convert to those types. With a level of 12.5, factor
  // 2 and times 3 give 75.
  float Scale(float factor, std::int32_t times) const { return level_ * factor * times; }

  std::string last_note;   // what Note received
  Object_Ref last_source;  // what Attach received
  // Days since 1899-12-30 with the time of day as the fraction: 36892.5 is noon on 1 January 2001.
  Date_Value stamp{36892.5};

  // One table serves every gauge. The lambda fills it on the first call and the static keeps it
  // for the rest of the program, so references into its list stay valid, and Invoke and Describe
  // cannot disagree about the members.
  static const Member_Table<Gauge>& Members() {
    static const auto table = [] {
      Member_Table<Gauge> t;
      t.Property("Level", &Gauge::Level, &Gauge::Set_Level, "Fill level, percent");
      // Bound with a getter alone, so a put to it raises 438 and its description has can_let
      // false.
      t.Property("Label", &Gauge::Label, "What the gauge measures");
      t.Property(
          "Stamp", [](const Gauge& g) { return g.stamp; },
          [](Gauge& g, Date_Value d) { g.stamp = d; }, "Last reading, days since 1899-12-30");
      // A plain string names a required argument. Optional_Argument supplies the value used when
      // the caller leaves the argument off, and such arguments must follow the required ones or
      // the binder throws.
      t.Method("Scale", &Gauge::Scale, {"factor", Optional_Argument("times", 2)},
               "Level x factor x times");
      t.Method(
          "Note",
          [](Gauge& g, std::optional<std::string> text) { g.last_note = text.value_or("(none)"); },
          {Optional_Argument("text")}, "Keeps a note");
      // The Variant& parameters refer to the caller's own argument vector, which is how the
      // results get back. Their types are spelled out in Out_Argument, and since the lambda
      // returns nothing the member's described type is empty.
      t.Method(
          "Split",
          [](const Gauge& g, Variant& whole, Variant& rest) {
            // The cast cuts toward zero, so a level of 12.5 gives 12 here and 0.5 as the rest.
            whole = Variant(static_cast<std::int32_t>(g.level_));
            rest = Variant(g.level_ - static_cast<float>(static_cast<std::int32_t>(g.level_)));
          },
          {Out_Argument("whole", "Long"), Out_Argument("rest", "Single")},
          "Writes the whole and the fractional part of Level");
      // Takes its value through Put_Ref, so the description shows can_set where Level shows
      // can_let. A Nothing reference is refused with error 91.
      t.Object_Property(
          "Source", [](const Gauge& g) { return g.last_source; },
          [](Gauge& g, Object_Ref source) { g.last_source = source; }, "Where readings come from");
      // Stays a method in the table but is marked reads_as_property, so a Get by name runs it.
      t.Value_Method(
          "Count", [](const Gauge&) { return std::int32_t{3}; }, "Three");
      // The target has to be bound already, since an alias to an unknown name throws. The empty
      // name makes Level answer when no member is named.
      t.Alias("", "Level");
      // Adds a description without anything to run: calling the event by name raises 438.
      t.Event("Overflowed", {{"By", "Single"}}, "Level passed 100");
      // An earlier registration, on the argument vector and without a description.
      t.Method("Reset", 0, [](Gauge& g, Args&) {
        g.level_ = 0;
        return Variant();
      });
      return t;
    }();
    return table;
  }
  Variant Invoke(std::string_view member, Invoke_Kind kind, Args& args) override {
    return Members().Invoke(*this, member, kind, args);
  }
  const Member_List& Describe() const override { return Members().Describe(); }

 private:
  // The error test relies on this starting value to show that no failed call reached the setter.
  float level_ = 40;
  std::string label_ = "tank";
};

Object_Ref New_Gauge() { return Object_Ref(std::make_shared<Gauge>()); }

// Fills in the name alone, which is enough for the tests that build a Member_List by hand.
Member_Info Named(std::string name) {
  Member_Info info;
  info.name = std::move(name);
  return info;
}

// All steps share one gauge: the level of 12.5 set first feeds the Scale, alias and Split checks
// that follow.
TEST(Member_Table_Binders, ConvertArgumentsAndResultsByTheirTypes) {
  Object_Ref g = New_Gauge();
  g.Put("level", Variant("12.5"));  // text that is a number converts
  EXPECT_EQ(g.Get("LEVEL").Type(), Variant_Type::Single);
  EXPECT_EQ(g.Get("Level").To_Single(), 12.5f);
  EXPECT_EQ(g.Get("Stamp").Type(), Variant_Type::Date);
  EXPECT_EQ(g.Call("Scale", {Variant(std::int16_t{2}), Variant(std::int32_t{3})}).To_Single(),
            75.0f);
  EXPECT_EQ(g.Call("Scale", {Variant(1.0)}).To_Single(), 25.0f);  // times left off: 2
  // An explicit Missing counts as an argument left off, so times is again 2 and 12.5 x 1 x 2 gives
  // 25.
  EXPECT_EQ(g.Call("Scale", {Variant(1.0), Variant::Missing()}).To_Single(), 25.0f);
  EXPECT_EQ(g.Get("Count").To_Long(), 3);   // a method read by name runs
  EXPECT_EQ(g.Get("").To_Single(), 12.5f);  // an alias reaches its member

  // Refers into the object that g owns, so it is valid only while g holds the gauge.
  auto& gauge = *g.As<Gauge>();
  g.Call("Note");
  EXPECT_EQ(gauge.last_note, "(none)");  // std::optional: nullopt when left off
  g.Call("Note", {Variant(std::int32_t{7})});
  EXPECT_EQ(gauge.last_note, "7");

  // A named vector is needed here because Split writes into its elements. Both slots must exist
  // beforehand, as they are arguments like any other.
  Args outs{Variant(), Variant()};
  g.Call("Split", outs);
  EXPECT_EQ(outs[0].To_Long(), 12);
  EXPECT_EQ(outs[1].To_Single(), 0.5f);

  Object_Ref other = New_Gauge();
  g.Put_Ref("Source", other);
  EXPECT_EQ(g.Get("Source").To_Object(), other);
}

TEST(Member_Table_Binders, RaiseTheErrorsOfTheirArguments) {
  Object_Ref g = New_Gauge();
  // Each case pairs a call with the error number it must raise: 13 type mismatch, 94 invalid use
  // of Null, 5 invalid procedure call, 450 wrong argument count, 91 object not set, 438 member not
  // found.
  const struct {
    const char* what;
    std::function<void()> call;
    std::int32_t error;
  } cases[] = {
      {"text that is no number", [&] { g.Put("Level", Variant("full")); }, 13},
      {"Null", [&] { g.Put("Level", Variant::Null()); }, 94},
      {"a put without a value",
       [&] {
         // Goes to Invoke directly because Object_Ref's Put takes a value, and this case needs an
         // empty argument vector.
         Args none;
         g.Get_Object()->Invoke("Level", Invoke_Kind::Put, none);
       },
       5},
      {"a required argument left off", [&] { g.Call("Scale"); }, 5},
      {"a required argument missing", [&] { g.Call("Scale", {Variant::Missing()}); }, 5},
      {"one argument too many",
       [&] {
         g.Call("Scale", {Variant(1), Variant(1), Variant(1)});
       },
       450},
      // Left to right: the first argument's error, not the second's.
      {"two bad arguments",
       [&] {
         // Null as factor gives 94, while "x" as times would give 13, so the number tells which
         // argument was converted first.
         g.Call("Scale", {Variant::Null(), Variant("x")});
       },
       94},
      {"a Nothing object", [&] { g.Put_Ref("Source", Object_Ref()); }, 91},
      {"an event", [&] { g.Call("Overflowed", {Variant(1.0f)}); }, 438},
      {"an unknown name", [&] { g.Get("Pressure"); }, 438},
      {"a read-only property", [&] { g.Put("Label", Variant("x")); }, 438},
  };
  for (const auto& c : cases) EXPECT_EQ(Error_Number_Of(c.call), c.error) << c.what;
  EXPECT_EQ(g.Get("Level").To_Single(), 40.0f);  // nothing above changed it
}

TEST(Member_Table_Binders, DescribeEachMemberAsItIsBound) {
  Object_Ref g = New_Gauge();
  const Member_List& members = g.Get_Object()->Describe();
  std::vector<std::string> names;
  for (const Member_Info& m : members) names.push_back(m.name);
  // In the order bound; the alias is not listed, the earlier registration is.
  EXPECT_EQ(names, (std::vector<std::string>{"Level", "Label", "Stamp", "Scale", "Note", "Split",
                                             "Source", "Count", "Overflowed", "Reset"}));

  const Member_Info* level = members.Find("LEVEL");
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->kind, Member_Kind::Property);
  // can_let stands for assigning a value and can_set for assigning an object reference. Source
  // below has them the other way round.
  EXPECT_TRUE(level->can_get && level->can_let && !level->can_set);
  EXPECT_EQ(level->type, "Single");
  EXPECT_EQ(level->description, "Fill level, percent");
  EXPECT_EQ(members.Find("")->name, "Level");  // an alias finds its member

  const Member_Info& label = *members.Find("Label");
  EXPECT_TRUE(label.can_get && !label.can_let && !label.can_set);
  EXPECT_EQ(label.type, "String");
  const Member_Info& source = *members.Find("Source");
  EXPECT_TRUE(source.can_get && !source.can_let && source.can_set);
  EXPECT_EQ(members.Find("Stamp")->type, "Date");

  const Member_Info& scale = *members.Find("scale");
  EXPECT_EQ(scale.kind, Member_Kind::Method);
  EXPECT_EQ(scale.type, "Single");
  EXPECT_EQ(scale.max_args, 2u);
  // The gap between max_args and required_args is the number of arguments that may be left off: 2
  // - 1, for times.
  EXPECT_EQ(scale.required_args, 1u);
  ASSERT_EQ(scale.arguments.size(), 2u);
  EXPECT_EQ(scale.arguments[0].name, "factor");
  EXPECT_EQ(scale.arguments[0].type, "Single");
  EXPECT_FALSE(scale.arguments[0].optional);
  EXPECT_EQ(scale.arguments[1].name, "times");
  EXPECT_EQ(scale.arguments[1].type, "Long");
  EXPECT_TRUE(scale.arguments[1].optional);
  // The default is described as text, although it was bound as the number 2.
  EXPECT_EQ(scale.arguments[1].default_text, "2");

  const Member_Info& split = *members.Find("Split");
  EXPECT_EQ(split.type, "");
  EXPECT_TRUE(split.arguments[0].out && split.arguments[1].out);
  EXPECT_EQ(split.arguments[1].type, "Single");
  EXPECT_TRUE(members.Find("Count")->reads_as_property);
  EXPECT_FALSE(scale.reads_as_property);

  const Member_Info& event = *members.Find("Overflowed");
  EXPECT_EQ(event.kind, Member_Kind::Event);
  EXPECT_EQ(event.arguments.at(0).name, "By");

  // Registered without a description: its name, kind and count only.
  const Member_Info& reset = *members.Find("Reset");
  EXPECT_EQ(reset.kind, Member_Kind::Method);
  EXPECT_EQ(reset.max_args, 0u);
  EXPECT_TRUE(reset.description.empty());
  EXPECT_TRUE(reset.arguments.empty());

  EXPECT_EQ(members.Find("Pressure"), nullptr);
}

// Handlers work on the raw argument vector, so the table knows just the counts given at
// registration, not names or types.
TEST(Member_Table_Binders, HandlerRegistrationsDescribeTheirKindAndCounts) {
  Member_Table<Gauge> t;
  t.Get("Depth", 1, [](Gauge&, Args&) { return Variant(); });
  // The count of a Put includes the new value: 2 here is one index plus the value, which agrees
  // with the getter's 1.
  t.Put("Depth", 2, [](Gauge&, Args&) { return Variant(); });
  t.Put_Ref("Owner", 1, [](Gauge&, Args&) { return Variant(); });
  // Without a count the method accepts any number of arguments, recorded as Any_Number.
  t.Method("Any", [](Gauge&, Args&) { return Variant(); });
  const Member_Info& depth = *t.Describe().Find("depth");
  EXPECT_EQ(depth.kind, Member_Kind::Property);
  EXPECT_TRUE(depth.can_get && depth.can_let && !depth.can_set);
  EXPECT_EQ(depth.max_args, 1u);  // the getter's index
  const Member_Info& owner = *t.Describe().Find("Owner");
  EXPECT_TRUE(!owner.can_get && owner.can_set);
  EXPECT_EQ(owner.max_args, 0u);  // a Put's value is no argument of the property
  EXPECT_EQ(t.Describe().Find("Any")->max_args, Member_Info::Any_Number);
}

TEST(Member_Table_Binders, AMisdescribedMemberFailsWhenTheTableIsBuilt) {
  Member_Table<Gauge> t;
  // Scale takes two arguments and one is described. The mismatch surfaces while the table is being
  // built, before any call is made.
  EXPECT_THROW(t.Method("Scale", &Gauge::Scale, {"factor"}, ""), std::logic_error);
  EXPECT_THROW(t.Method("Scale", &Gauge::Scale, {Optional_Argument("factor"), "times"}, ""),
               std::logic_error);
  t.Property("Level", &Gauge::Level, "");
  EXPECT_THROW(t.Alias("Height", "Width"), std::logic_error);
  // Names are compared without regard to case, so "A" and "a" are duplicates.
  EXPECT_THROW(Member_List({Named("A"), Named("a")}), std::logic_error);
}

TEST(Member_List, AnObjectWithoutADescriptionListsNothing) {
  class Bare : public Object {
    // Leaves Describe alone, so the base class's empty list answers.
    Variant Invoke(std::string_view, Invoke_Kind, Args&) override { return Variant(); }
  } bare;
  EXPECT_EQ(bare.Describe().Size(), 0u);
  EXPECT_EQ(bare.Describe().Find("Anything"), nullptr);
}

TEST(Member_List, FindsEveryNameOfALargeListWhateverItsCase) {
  Member_List list;
  for (int i = 0; i < 200; ++i) list.Add(Named("Member_" + std::to_string(i)));
  for (int i = 0; i < 200; ++i) {
    std::string upper = "MEMBER_" + std::to_string(i);
    ASSERT_NE(list.Find(upper), nullptr) << upper;
    // Positions count from 0 in the order added, so Member_0 is at 0 and Member_199 at 199.
    EXPECT_EQ(list.Position_Of(upper), static_cast<std::size_t>(i));
  }
  EXPECT_EQ(list.Find("Member_200"), nullptr);
  // A trailing space is part of the name and is not trimmed.
  EXPECT_EQ(list.Find("Member_1 "), nullptr);
}

TEST(Member_Lookup, AllocatesNothing) {
  // A long name would not fit a short string's own buffer, so folding it into a string
  // would allocate.
  Object_Ref here = Create_Object("Morvek.GPS_Reading");
  Object_Ref there = Create_Object("Morvek.GPS_Reading");
  there.Put("Speed", Variant(5.0f));
  Args args{Variant(there), Variant(), Variant()};
  here.Call("RELATIVE_MOTION_COMPONENTS", args);  // any first-use work done
  // Nothing but the call and the lookup may stand between the two readings of the counter. The
  // checks on their results come afterwards because they could allocate themselves.
  const std::size_t before = Allocations();
  here.Call("RELATIVE_MOTION_COMPONENTS", args);
  const Member_Info* found = here.Get_Object()->Describe().Find("Relative_Motion_Components");
  EXPECT_EQ(Allocations(), before);
  ASSERT_NE(found, nullptr);
  EXPECT_FLOAT_EQ(args[1].To_Single(), 5.0f);
}

}  // namespace
}  // namespace morvek::test
