// The statement cache of an engine connection, and the loans it makes.

#include "storage/statement_cache.hpp"

#include "storage/engine.hpp"

#include "common/names.hpp"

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

namespace {
thread_local std::uint64_t statements_sent = 0;
}  // namespace

int Engine_Statement::Column_Position(std::string_view name, int first) const {
  for (const Known_Position& known : positions_)
    if (known.name == name.data() && known.size == name.size() && known.first == first &&
        (known.position < 0 || Equal_Ignoring_Case(Column(known.position).name, name)))
      return known.position;
  int position = -1;
  const int count = Column_Count();
  for (int i = first; i < count && position < 0; ++i)
    if (Equal_Ignoring_Case(Column(i).name, name)) position = i;
  // Bounded: a statement is asked for a few dozen names at most.
  if (positions_.size() < 64) positions_.push_back({name.data(), name.size(), first, position});
  return position;
}

std::uint64_t Statements_Sent() noexcept { return statements_sent; }
void Count_Statement() noexcept { ++statements_sent; }

}  // namespace morvek::detail
