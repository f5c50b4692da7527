// The statement cache of an engine connection, and the loans it makes.

#include "storage/statement_cache.hpp"

#include "storage/engine.hpp"

namespace morvek::detail {

Lent_Statement::Lent_Statement(Engine_Statement& cached, bool& lent) noexcept
    : statement_(&cached), lent_(&lent) {
  lent = true;
}

Lent_Statement::Lent_Statement(std::unique_ptr<Engine_Statement> own) noexcept
    : statement_(own.get()), own_(std::move(own)) {}

Lent_Statement::Lent_Statement(Lent_Statement&& other) noexcept
    : statement_(other.statement_), own_(std::move(other.own_)), lent_(other.lent_) {
  other.statement_ = nullptr;
  other.lent_ = nullptr;
}

Lent_Statement::~Lent_Statement() {
  if (lent_ == nullptr) return;  // own_ (if any) finalizes its statement
  statement_->Reset();
  *lent_ = false;
}

Lent_Statement Statement_Cache::Lend(Engine_Connection& connection, std::string_view sql,
                                     const char* source) {
  ++uses_;
  auto found = entries_.find(sql);
  if (found != entries_.end()) {
    // A statement names in its errors the source it was prepared for; the same text
    // asked for by another source, or already on loan, is prepared beside the cache.
    if (found->second.lent || std::string_view(found->second.source) != source)
      return Lent_Statement(connection.Prepare(sql, source));
    found->second.last_use = uses_;
    return Lent_Statement(*found->second.statement, found->second.lent);
  }
  auto statement = connection.Prepare(sql, source);  // a failed prepare caches nothing
  if (entries_.size() >= kCapacity) Make_Room();
  if (entries_.size() >= kCapacity) return Lent_Statement(std::move(statement));
  Entry& entry = entries_[std::string(sql)];
  entry.statement = std::move(statement);
  entry.source = source;
  entry.last_use = uses_;
  return Lent_Statement(*entry.statement, entry.lent);
}

void Statement_Cache::Make_Room() noexcept {
  auto oldest = entries_.end();
  for (auto it = entries_.begin(); it != entries_.end(); ++it)
    if (!it->second.lent &&
        (oldest == entries_.end() || it->second.last_use < oldest->second.last_use))
      oldest = it;
  if (oldest != entries_.end()) entries_.erase(oldest);
}

void Statement_Cache::Clear() noexcept {
  // A statement on loan stays (it is in use); like any statement, it must not outlive
  // its connection.
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.lent) {
      ++it;
    } else {
      it = entries_.erase(it);
    }
  }
}

Engine_Connection::Engine_Connection() : statements_(std::make_unique<Statement_Cache>()) {}

Engine_Connection::~Engine_Connection() = default;

Lent_Statement Engine_Connection::Prepare_Cached(std::string_view sql, const char* source) {
  return statements_->Lend(*this, sql, source);
}

void Engine_Connection::Drop_Cached_Statements() noexcept { statements_->Clear(); }

bool Engine_Connection::Ready_For_Reuse(const char*) { return true; }

}  // namespace morvek::detail
