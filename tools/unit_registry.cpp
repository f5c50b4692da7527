/*
 * Keeps a database's field units and event types in memory, so that lookups need no query. Load
 * reads both lists and swaps them in under mutex_; the constructor runs it once on the caller's
 * thread, and Reload_Every repeats it on the registry's own thread. Lookups hash the token, find
 * its Unit_State by digest and return it as a shared pointer, so a unit dropped by a reload lives
 * on while a request holds it. Each Unit_State guards its allowance with a mutex of its own and
 * counts open requests in an atomic.
 */
#include "unit_registry.hpp"

#include <algorithm>
#include <cstdio>

#include "command_line.hpp"
#include "field_units.hpp"
#include "morvek/database.hpp"
#include "morvek/error.hpp"
#include "morvek/object.hpp"
#include "morvek/recordset.hpp"
#include "morvek/variant.hpp"
#include "unit_token.hpp"

namespace morvek::tool {
namespace {

// Takes its connection string from the Database object, so Set_ConnectionString has to come first;
// the constructor and Reload_Every both see to that before Load.
std::set<int> Load_Event_Types() {
  Object_Ref connection = Create_Object("Morvek.Connection");
  connection.Call("Open", {Variant(Database::Create()->ConnectionString())});
  auto rows = Recordset::Create();
  rows->Open("SELECT EVENT_TYPE_ID FROM EVENT_TYPES", connection);
  std::set<int> types;
  for (; !rows->At_EOF(); rows->MoveNext()) types.insert(rows->Field_Value_At(0).To_Long());
  rows->Close();
  connection.Call("Close");
  return types;
}

}  // namespace

Unit_State::Unit_State(std::string name, std::string digest, bool token_is_id,
                       const Unit_Limits& limits)
    : name_(std::move(name)),
      digest_(std::move(digest)),
      token_is_id_(token_is_id),
      limits_(limits),
      allowance_(limits.burst),
      refilled_(std::chrono::steady_clock::now()) {}

// Refills the bucket on demand, so no timer is needed. At 10 a second with a burst of 100, an
// allowance of 20 grows to 50 in 3 seconds; Take(60) then fails and leaves the 50. A count above
// the burst can never succeed.
bool Unit_State::Take(std::size_t count) {
  std::lock_guard lock(mutex_);
  const auto now = std::chrono::steady_clock::now();
  const double seconds = std::chrono::duration<double>(now - refilled_).count();
  allowance_ = std::min(limits_.burst, allowance_ + seconds * limits_.rate);
  // Moves on even when the request is refused, since the time up to `now` has been credited
  // already and must not count twice.
  refilled_ = now;
  if (allowance_ < static_cast<double>(count)) return false;
  allowance_ -= static_cast<double>(count);
  return true;
}

bool Unit_State::Open() {
  int open = open_.load();
  do {
    // A failed exchange reloads `open`, so the limit is tested again against the current count and
    // two threads cannot both take the last place.
    if (open >= limits_.most_open) return false;
  } while (!open_.compare_exchange_weak(open, open + 1));
  return true;
}

// Call once for each Open that returned true, as Unit_Lease does through held_; an extra call
// would let in more requests than the limit.
void Unit_State::Close() noexcept { open_.fetch_sub(1); }

Unit_Registry::Unit_Registry(std::string connection_string, Unit_Limits limits,
                             std::chrono::milliseconds period)
    : connection_string_(std::move(connection_string)), limits_(limits) {
  try {
    Database::Create()->Set_ConnectionString(Variant(connection_string_));
    Load();
  } catch (const Error& e) {
    throw Failure("cannot read the field units: " + e.Description());
  }
  // Started last: when the first Load fails, the constructor throws with no thread running.
  thread_ = std::thread(&Unit_Registry::Reload_Every, this, period);
}

Unit_Registry::~Unit_Registry() {
  {
    // The flag changes under the mutex, so the reload thread cannot test it, miss the change and
    // then sleep through the notification.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stop_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void Unit_Registry::Load() {
  // Both queries run before the lock is taken, so lookups do not wait for the database, and an
  // error here leaves the current tables as they were.
  std::vector<Field_Unit> units = Load_Field_Units();
  std::set<int> types = Load_Event_Types();
  std::lock_guard lock(mutex_);
  std::unordered_map<std::string, std::shared_ptr<Unit_State>> fresh;
  for (Field_Unit& unit : units) {
    // A unit that stays keeps its allowance and its count of open requests.
    auto known = by_digest_.find(unit.token_digest);
    if (known != by_digest_.end() && known->second->Name() == unit.name &&
        known->second->Token_Is_Id() == unit.token_is_id) {
      fresh.emplace(unit.token_digest, known->second);
      continue;
    }
    // The key needs its own copy: unit.token_digest is moved into the new state before emplace
    // would read it.
    std::string digest = unit.token_digest;
    fresh.emplace(std::move(digest),
                  std::make_shared<Unit_State>(std::move(unit.name), std::move(unit.token_digest),
                                               unit.token_is_id, limits_));
  }
  by_digest_.swap(fresh);
  event_types_.swap(types);
}

void Unit_Registry::Reload_Every(std::chrono::milliseconds period) {
  Database::Create()->Set_ConnectionString(Variant(connection_string_));
  bool failing = false;
  for (;;) {
    {
      // The lock ends with this block, because Load locks the same mutex, which is not recursive.
      std::unique_lock lock(mutex_);
      if (stop_.wait_for(lock, period, [this] { return stopping_; })) break;
    }
    try {
      Load();
      if (failing) std::fprintf(stderr, "serve: reading the field units again\n");
      // With this flag an outage is reported once and its end once, however many reloads fail in
      // between.
      failing = false;
    } catch (const Error& e) {
      // The units read last stay in force while the database is away.
      if (!failing)
        std::fprintf(stderr, "serve: cannot read the field units: %s\n", e.Description().c_str());
      failing = true;
    }
  }
  Close_Thread_Connections();
}

std::shared_ptr<Unit_State> Unit_Registry::By_Token(std::string_view token) const {
  if (token.empty()) return nullptr;
  const std::string digest = Token_Digest(token);
  std::lock_guard lock(mutex_);
  auto found = by_digest_.find(digest);
  if (found == by_digest_.end() || !Same_Digest(found->second->Digest(), digest)) return nullptr;
  return found->second;
}

std::shared_ptr<Unit_State> Unit_Registry::By_Identifier(std::string_view identifier) const {
  // Goes through the same digest lookup as a token, then turns away units that were not added to
  // send their token as an identifier.
  std::shared_ptr<Unit_State> unit = By_Token(identifier);
  return unit && unit->Token_Is_Id() ? unit : nullptr;
}

bool Unit_Registry::Has_Event_Type(int type) const {
  std::lock_guard lock(mutex_);
  return event_types_.count(type) != 0;
}

std::size_t Unit_Registry::Count() const {
  std::lock_guard lock(mutex_);
  return by_digest_.size();
}

}  // namespace morvek::tool
