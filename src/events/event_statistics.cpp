// Statistics over an event set: counts per observer and per event type, and the distinct
// observers and event types, each in the order in which values are first met.

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/names.hpp"
#include "events/event_set_members.hpp"
#include "morvek/error.hpp"
#include "morvek/event_type.hpp"
#include "morvek/geocoded_eventset.hpp"
#include "storage/call_connection.hpp"
#include "storage/joined_rows.hpp"

namespace morvek {
namespace {

// Report columns are walked with 16-bit counters, so no more keys can be reported.
constexpr std::size_t kMaxDistinctKeys = 32767;

// Counts per key, keys compared exactly and kept in the order first met.
class Tally {
 public:
  void Count(const std::string& key) {
    auto [it, inserted] = index_.try_emplace(key, entries_.size());
    if (inserted) {
      entries_.emplace_back(key, 1);
    } else {
      ++entries_[it->second].second;
    }
  }
  const std::vector<std::pair<std::string, std::int32_t>>& Entries() const { return entries_; }

 private:
  std::unordered_map<std::string, std::size_t> index_;
  std::vector<std::pair<std::string, std::int32_t>> entries_;
};

// The count table: (0, i) a label, (1, i) a count; the second index empty for no keys.
Variant_Array Empty_Count_Table(std::size_t keys) {
  if (keys > kMaxDistinctKeys) Raise(error_number::Overflow);
  return Variant_Array(0, 1, 0, static_cast<std::int32_t>(keys) - 1);
}

// A count as the platform's Integer while it fits, as a Long beyond.
Variant Count_Value(std::int32_t count) {
  if (count <= 32767) return Variant(static_cast<std::int16_t>(count));
  return Variant(count);
}

}  // namespace

Variant_Array Geocoded_EventSet::Count_by_Observer() const {
  Tally tally;
  for (const Variant& member : members_) tally.Count(detail::Event_Of(member).Observer());
  const auto& entries = tally.Entries();
  Variant_Array table = Empty_Count_Table(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    auto column = static_cast<std::int32_t>(i);
    table.At(0, column) = Variant(entries[i].first);
    table.At(1, column) = Count_Value(entries[i].second);
  }
  return table;
}

Variant_Array Geocoded_EventSet::Count_by_Event_Type() const {
  Tally tally;
  std::vector<std::int16_t> numbers;  // the type number of each key, in key order
  for (const Variant& member : members_) {
    std::int16_t number = detail::Event_Of(member).Event_Type();
    std::size_t before = tally.Entries().size();
    tally.Count(std::to_string(number));
    if (tally.Entries().size() != before) numbers.push_back(number);
  }
  const auto& entries = tally.Entries();
  Variant_Array table = Empty_Count_Table(entries.size());
  if (entries.empty()) return table;
  // The names of all the types in one query, on one connection; where that cannot
  // stand for a query per type, a query per type. One object for the whole call; each
  // load resets it, so an unknown number gives "", and the types are read in key order,
  // so a row that fails to read fails the call as the first such load would.
  detail::Call_Connection call;
  const std::vector<std::int32_t> keys(numbers.begin(), numbers.end());
  const std::optional<detail::Keyed_Rows> rows =
      detail::Keyed_Rows::Read(call.Engine(), "EVENT_TYPES", "EVENT_TYPE_ID", keys);
  auto type = Event_Type::Create();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (rows) {
      type->Load_from_Recordset(rows->Row_Of(numbers[i]));
    } else {
      type->Load_by_Id(numbers[i]);
    }
    auto column = static_cast<std::int32_t>(i);
    table.At(0, column) = Variant(type->Name());
    table.At(1, column) = Count_Value(entries[i].second);
  }
  return table;
}

std::shared_ptr<Collection> Geocoded_EventSet::Unique_Observers() const {
  auto unique = Collection::Create();
  std::unordered_set<std::string> seen;  // observers met so far, letter case folded
  for (const Variant& member : members_) {
    // An event that cannot be read is left out; the walk goes on.
    try {
      const std::string& observer = detail::Event_Of(member).Observer();
      if (!seen.insert(detail::Fold_Case(observer)).second) continue;
      // An empty name cannot be a key; it is listed once, without one.
      if (observer.empty()) {
        unique->Add(Variant(observer));
      } else {
        unique->Add(Variant(observer), Variant(observer));
      }
    } catch (const Error&) {
    }
  }
  return unique;
}

std::shared_ptr<Collection> Geocoded_EventSet::Unique_Event_Types() const {
  auto unique = Collection::Create();
  std::unordered_set<std::int16_t> seen;
  for (const Variant& member : members_) {
    try {
      std::int16_t number = detail::Event_Of(member).Event_Type();
      if (!seen.insert(number).second) continue;
      unique->Add(Variant(number), Variant(std::to_string(number)));
    } catch (const Error&) {
    }
  }
  return unique;
}

}  // namespace morvek
