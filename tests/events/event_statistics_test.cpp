// Event set statistics: count tables per observer and per type, and the distinct
// observers and types.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "morvek/collection.hpp"
#include "morvek/error.hpp"
#include "morvek/geocoded_eventset.hpp"
#include "support/database_test.hpp"
#include "support/expect_error.hpp"

namespace morvek::test {
namespace {

std::shared_ptr<Geocoded_Event> Event(const std::string& observer, std::int16_t type = 0) {
  auto event = Geocoded_Event::Create();
  event->Set_Observer(observer);
  event->Set_Event_Type(type);
  return event;
}

std::shared_ptr<Geocoded_EventSet> Set_Of(
    const std::vector<std::shared_ptr<Geocoded_Event>>& events) {
  auto set = Geocoded_EventSet::Create();
  for (const auto& e : events) set->Add(e);
  return set;
}

// The table's columns as (label, count) pairs, after checking its bounds.
std::vector<std::pair<std::string, std::int32_t>> Columns(const Variant_Array& table) {
  EXPECT_EQ(table.Lower_Bound(1), 0);
  EXPECT_EQ(table.Upper_Bound(1), 1);
  EXPECT_EQ(table.Lower_Bound(2), 0);
  std::vector<std::pair<std::string, std::int32_t>> columns;
  for (std::int32_t i = 0; i <= table.Upper_Bound(2); ++i)
    columns.emplace_back(table.At(0, i).To_String(), table.At(1, i).To_Long());
  return columns;
}

std::vector<std::string> Items(const Collection& collection) {
  std::vector<std::string> items;
  for (const Variant& v : collection) items.push_back(v.To_String());
  return items;
}

using Columns_Of = std::vector<std::pair<std::string, std::int32_t>>;

// Observers are counted exactly (letter case counts) but listed once per name without
// regard to case, as the first event writes it; an event held twice counts twice.
TEST(Event_Statistics, ObserversCountedExactlyListedIgnoringCase) {
  auto twice = Event("Ann");
  auto set = Set_Of({twice, Event("Bob"), Event("ANN"), twice, Event(""), Event("")});
  EXPECT_EQ(Columns(set->Count_by_Observer()),
            (Columns_Of{{"Ann", 2}, {"Bob", 1}, {"ANN", 1}, {"", 2}}));
  auto unique = set->Unique_Observers();
  EXPECT_EQ(Items(*unique), (std::vector<std::string>{"Ann", "Bob", ""}));
  EXPECT_EQ(unique->Item(Variant("bob")).To_String(), "Bob");
  EXPECT_EQ(unique->Item(Variant("ANN")).To_String(), "Ann");
  // The collection is the caller's own: changing it leaves the set alone.
  unique->Remove(Variant(std::int32_t{1}));
  EXPECT_EQ(set->Count(), 6);
}

TEST(Event_Statistics, EmptySetGivesEmptyTablesAndCollections) {
  auto set = Geocoded_EventSet::Create();
  for (const Variant_Array& table : {set->Count_by_Observer(), set->Count_by_Event_Type()}) {
    EXPECT_EQ(table.Upper_Bound(1), 1);
    EXPECT_EQ(table.Upper_Bound(2), -1);
  }
  EXPECT_EQ(set->Unique_Observers()->Count(), 0);
  EXPECT_EQ(set->Unique_Event_Types()->Count(), 0);
}

TEST(Event_Statistics, UniqueEventTypesAreNumbersKeyedByTheirText) {
  auto set = Set_Of({Event("a", 3), Event("b", 5), Event("c", 3), Event("d", -2)});
  auto unique = set->Unique_Event_Types();
  ASSERT_EQ(unique->Count(), 3);
  EXPECT_EQ(unique->Item(Variant(std::int32_t{1})).Type(), Variant_Type::Integer);
  EXPECT_EQ(unique->Item(Variant("5")).To_Integer(), 5);
  EXPECT_EQ(unique->Item(Variant("-2")).To_Integer(), -2);
  EXPECT_EQ(Items(*unique), (std::vector<std::string>{"3", "5", "-2"}));
}

// A member that cannot be read is skipped by the collections but fails the tables.
TEST(Event_Statistics, EmptyMemberSkippedByCollectionsFailsTables) {
  auto set = Set_Of({Event("Ann", 1)});
  set->Add(nullptr);
  set->Add(Event("Bob", 2));
  EXPECT_EQ(Items(*set->Unique_Observers()), (std::vector<std::string>{"Ann", "Bob"}));
  EXPECT_EQ(set->Unique_Event_Types()->Count(), 2);
  EXPECT_EQ(Error_Number_Of([&] { set->Count_by_Observer(); }), error_number::Object_Not_Set);
}

// Columns are walked with 16-bit counters: 32767 distinct keys are the most a table
// reports. Counts themselves grow past the Integer range as Longs.
TEST(Event_Statistics, SixteenBitLimits) {
  auto many = Geocoded_EventSet::Create();
  for (int i = 0; i < 32768; ++i) many->Add(Event("o" + std::to_string(i)));
  EXPECT_EQ(Error_Number_Of([&] { many->Count_by_Observer(); }), error_number::Overflow);
  many->Remove(Variant(std::int32_t{1}));
  EXPECT_EQ(many->Count_by_Observer().Upper_Bound(2), 32766);

  auto one_observer = Geocoded_EventSet::Create();
  auto event = Event("Ann");
  for (int i = 0; i < 40000; ++i) one_observer->Add(event);
  Variant_Array table = one_observer->Count_by_Observer();
  EXPECT_EQ(table.At(1, 0).Type(), Variant_Type::Long);
  EXPECT_EQ(table.At(1, 0).To_Long(), 40000);
}

using Event_Type_Statistics = Database_Test;

// Type 5 is missing from EVENT_TYPES: its column has an empty label. Two types sharing a
// name give two columns.
TEST_P(Event_Type_Statistics, TypeColumnsCarryTheTypeNames) {
  Insert_Event_Type(3, "Pothole", 1, "p.ico");
  Insert_Event_Type(8, "Pothole", 2, "q.ico");
  auto set = Set_Of({Event("a", 3), Event("b", 5), Event("c", 3), Event("d", 8)});
  EXPECT_EQ(Columns(set->Count_by_Event_Type()),
            (Columns_Of{{"Pothole", 2}, {"", 1}, {"Pothole", 1}}));
  Object_Ref by_name(set);
  Variant table = by_name.Get("Count_by_Event_Type");
  EXPECT_EQ(table.Type(), Variant_Type::Array);
  EXPECT_EQ(table.As_Array().At(1, 0).Type(), Variant_Type::Integer);
  EXPECT_EQ(by_name.Get("Unique_Observers").To_Object().Get("Count").To_Long(), 4);
}

INSTANTIATE_TEST_SUITE_P(Engines, Event_Type_Statistics, All_Engines(), Engine_Name);

TEST(Event_Statistics_Failures, TypeNamesNeedTheDatabase) {
  Create_Object("Morvek.Database")
      .Put("ConnectionString", Variant("Data Source=/nonexistent/x.db"));
  auto set = Set_Of({Event("a", 3)});
  EXPECT_NE(Error_Number_Of([&] { set->Count_by_Event_Type(); }), 0);
  EXPECT_EQ(Columns(set->Count_by_Observer()), (Columns_Of{{"a", 1}}));
}

}  // namespace
}  // namespace morvek::test
