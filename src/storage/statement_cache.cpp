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

Statement_Cache::Entries::value_type* Statement_Cache::Find(std::string_view sql) {
  for (const Recent& recent : recent_)
    if (recent.entry != nullptr && recent.text == sql.data() && recent.size == sql.size() &&
        recent.entry->first == sql)
      return recent.entry;
  auto found = entries_.find(sql);
  if (found == entries_.end()) return nullptr;
  recent_[next_recent_] = {sql.data(), sql.size(), &*found};
  next_recent_ = (next_recent_ + 1) % recent_.size();
  return &*found;
}

Lent_Statement Statement_Cache::Lend(Engine_Connection& connection, std::string_view sql,
                                     const char* source) {
  ++uses_;
  if (auto* found = Find(sql)) {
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
  if (oldest != entries_.end()) {
    recent_.fill({});
    entries_.erase(oldest);
  }
}

void Statement_Cache::Clear() noexcept {
  recent_.fill({});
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

bool Engine_Connection::Inserts_Assign_Row_Id(const std::string&, const std::string&) {
  return false;
}

std::int64_t Engine_Connection::Last_Row_Id() const { return 0; }

Engine_Connection::Table_Fit* Engine_Connection::Known_Fit(const void* table) noexcept {
  for (auto& [key, fit] : fits_)
    if (key == table) return &fit;
  return nullptr;
}

void Engine_Connection::Note_Fit(const void* table, Table_Fit fit) {
  if (Table_Fit* known = Known_Fit(table)) {
    *known = fit;
  } else {
    fits_.emplace_back(table, fit);
  }
}

namespace {
thread_local std::uint64_t statements_sent = 0;
}  // namespace

int Engine_Statement::Column_Position(std::string_view name, int first) const {
  // Readers ask for the same names in the same order at every row: the next name asked
  // for is most likely the one after the last found.
  const std::size_t known = positions_.size();
  for (std::size_t n = 0; n < known; ++n) {
    const std::size_t at = (next_position_ + n) % known;
    const Known_Position& k = positions_[at];
    if (k.name == name.data() && k.size == name.size() && k.first == first) {
      next_position_ = at + 1;
      return k.position;
    }
  }
  int position = -1;
  const int count = Column_Count();
  for (int i = first; i < count && position < 0; ++i)
    if (Equal_Ignoring_Case(Column(i).name, name)) position = i;
  // Bounded: a statement is asked for a few dozen names at most.
  if (known < 64) {
    positions_.push_back({name.data(), name.size(), first, position});
    next_position_ = known + 1;
  }
  return position;
}

std::uint64_t Statements_Sent() noexcept { return statements_sent; }
void Count_Statement() noexcept { ++statements_sent; }

}  // namespace morvek::detail
