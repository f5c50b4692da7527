// The per-thread cache of open connections.

#include "storage/connection_cache.hpp"

#include <pthread.h>

#include <atomic>
#include <exception>
#include <mutex>
#include <vector>

#include "storage/connection_engine.hpp"
#include "storage/engine_error.hpp"

namespace morvek::detail {
namespace {

// Connections kept per thread: enough for a host that switches between a few databases,
// few enough that a thread never holds many files open.
constexpr std::size_t kKeptPerThread = 4;

std::atomic<std::uint64_t> fork_generation{0};

void After_Fork_In_Child() noexcept { fork_generation.fetch_add(1, std::memory_order_relaxed); }

}  // namespace

struct Kept_Connection {
  std::string connection_string;
  std::shared_ptr<Connection> connection;
  std::uint64_t generation = Fork_Generation();
  int uses = 0;  // calls using it now
  std::uint64_t last_use = 0;

  ~Kept_Connection() {
    if (generation != Fork_Generation()) Abandon(std::move(connection));
  }
};

namespace {

struct Thread_Cache {
  std::vector<std::shared_ptr<Kept_Connection>> kept;
  std::uint64_t uses = 0;

  void Erase(const Kept_Connection* which) noexcept {
    for (auto it = kept.begin(); it != kept.end(); ++it)
      if (it->get() == which) {
        kept.erase(it);
        return;
      }
  }

  // Closes the idle connection used longest ago while more than `limit` are kept.
  void Trim(std::size_t limit) noexcept {
    while (kept.size() > limit) {
      auto oldest = kept.end();
      for (auto it = kept.begin(); it != kept.end(); ++it)
        if ((*it)->uses == 0 && (oldest == kept.end() || (*it)->last_use < (*oldest)->last_use))
          oldest = it;
      if (oldest == kept.end()) return;
      kept.erase(oldest);
    }
  }
};

Thread_Cache& Cache() {
  thread_local Thread_Cache cache;
  return cache;
}

// The kept connection for `text`, checked for this call, or nullptr.
std::shared_ptr<Kept_Connection> Reusable(Thread_Cache& cache, const std::string& text) {
  for (const auto& kept : cache.kept) {
    if (kept->connection_string != text) continue;
    std::shared_ptr<Kept_Connection> found = kept;
    if (found->generation != Fork_Generation()) {
      cache.Erase(found.get());
      return nullptr;
    }
    if (found->uses > 0) return found;  // an enclosing call checked it
    bool ready = false;
    try {
      ready = Open_Engine_Of(found->connection.get(), kConnectionSource)
                  .Ready_For_Reuse(kConnectionSource);
    } catch (...) {
      cache.Erase(found.get());
      throw;
    }
    if (!ready) {
      cache.Erase(found.get());
      return nullptr;
    }
    return found;
  }
  return nullptr;
}

}  // namespace

Thread_Connection::Thread_Connection(const std::string& connection_string)
    : exceptions_(std::uncaught_exceptions()) {
  Thread_Cache& cache = Cache();
  kept_ = Reusable(cache, connection_string);
  if (kept_ == nullptr) {
    auto opened = std::make_shared<Kept_Connection>();
    opened->connection_string = connection_string;
    opened->connection = Connection::Create();
    opened->connection->Open(connection_string);
    cache.kept.push_back(opened);
    kept_ = std::move(opened);
  }
  ++kept_->uses;
  kept_->last_use = ++cache.uses;
  cache.Trim(kKeptPerThread);
}

Thread_Connection::~Thread_Connection() {
  --kept_->uses;
  // A failed call may have left the connection in any state: the next call opens anew.
  if (drop_ || std::uncaught_exceptions() > exceptions_) Cache().Erase(kept_.get());
}

const std::shared_ptr<Connection>& Thread_Connection::Get() const noexcept {
  return kept_->connection;
}

void Close_Thread_Connections() noexcept { Cache().kept.clear(); }

std::uint64_t Fork_Generation() noexcept {
  static const bool registered = [] {
    ::pthread_atfork(nullptr, nullptr, &After_Fork_In_Child);
    return true;
  }();
  (void)registered;
  return fork_generation.load(std::memory_order_relaxed);
}

void Abandon(std::shared_ptr<Connection> connection) noexcept {
  if (connection == nullptr) return;
  // Reachable for ever, never destroyed.
  static std::mutex guard;
  static auto* abandoned = new std::vector<std::shared_ptr<Connection>>();
  try {
    std::lock_guard<std::mutex> lock(guard);
    abandoned->push_back(std::move(connection));
  } catch (...) {
    new std::shared_ptr<Connection>(std::move(connection));  // out of memory: leak it
  }
}

}  // namespace morvek::detail
