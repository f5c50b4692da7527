#pragma once
// The field units `serve --ingest` accepts, as the database lists them (FIELD_UNITS),
// with what each may do: a rate of positions (a bucket of `burst` positions refilled at
// `rate` a second) and a number of requests or connections open at once. A thread of its
// own reads the table again every `period`, so that units added or removed while the
// server runs (by `morvek units` or by another server on the same database) count within
// that time; the event types of the database are read with them.
//
// A token is found by its digest (a lookup that reveals nothing of the token), and the
// digest found is compared again in constant time.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>

namespace morvek::tool {

struct Unit_Limits {
  double rate = 10;    // positions a second, on average
  double burst = 100;  // positions at once, after a quiet spell
  int most_open = 4;   // requests (or NMEA connections) of one unit open at once
};

// One unit and its allowance. Shared with the requests that use it: a unit removed
// while a request of it runs stays valid for that request.
class Unit_State {
 public:
  Unit_State(std::string name, std::string digest, bool token_is_id, const Unit_Limits& limits);
  const std::string& Name() const noexcept { return name_; }
  const std::string& Digest() const noexcept { return digest_; }
  bool Token_Is_Id() const noexcept { return token_is_id_; }

  // Takes `count` positions from the allowance; false (nothing taken) when it has not
  // that many left now.
  bool Take(std::size_t count);
  // One more request or connection open; false (nothing changed) at the limit.
  bool Open();
  void Close() noexcept;

 private:
  const std::string name_, digest_;
  const bool token_is_id_;
  const Unit_Limits limits_;
  std::mutex mutex_;
  double allowance_;
  std::chrono::steady_clock::time_point refilled_;
  std::atomic<int> open_{0};
};

// A request or connection of a unit, counted while it lasts.
class Unit_Lease {
 public:
  explicit Unit_Lease(std::shared_ptr<Unit_State> unit)
      : unit_(std::move(unit)), held_(unit_ && unit_->Open()) {}
  ~Unit_Lease() {
    if (held_) unit_->Close();
  }
  Unit_Lease(const Unit_Lease&) = delete;
  Unit_Lease& operator=(const Unit_Lease&) = delete;
  bool Held() const noexcept { return held_; }

 private:
  std::shared_ptr<Unit_State> unit_;
  bool held_;
};

class Unit_Registry {
 public:
  // Reads the units of `connection_string` now (Failure when it cannot), then every
  // `period` on a thread of its own.
  Unit_Registry(std::string connection_string, Unit_Limits limits,
                std::chrono::milliseconds period);
  ~Unit_Registry();
  Unit_Registry(const Unit_Registry&) = delete;
  Unit_Registry& operator=(const Unit_Registry&) = delete;

  // The unit whose token this is (nullptr when none).
  std::shared_ptr<Unit_State> By_Token(std::string_view token) const;
  // The unit whose identifier this is: only units whose identifier is their token.
  std::shared_ptr<Unit_State> By_Identifier(std::string_view identifier) const;
  bool Has_Event_Type(int type) const;
  std::size_t Count() const;
  const Unit_Limits& Limits() const noexcept { return limits_; }

 private:
  void Load();  // on the calling thread, with its shared connection string set
  void Reload_Every(std::chrono::milliseconds period);

  const std::string connection_string_;
  const Unit_Limits limits_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<Unit_State>> by_digest_;
  std::set<int> event_types_;
  std::condition_variable stop_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace morvek::tool
