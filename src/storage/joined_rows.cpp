// Row views for the stored classes' row readers, joined queries and rows read by keys.

#include "storage/joined_rows.hpp"

#include <algorithm>

#include "common/names.hpp"
#include "morvek/error.hpp"
#include "storage/engine_error.hpp"

namespace morvek::detail {
namespace {

// The first column of [first, end) named `name` (letter case ignored), or -1.
int Find_Column(const std::vector<Column_Info>& columns, int first, int end,
                std::string_view name) {
  for (int i = first; i < end; ++i)
    if (Equal_Ignoring_Case(columns[static_cast<std::size_t>(i)].name, name)) return i;
  return -1;
}

constexpr std::size_t kKeysPerQuery = 500;

}  // namespace

Row_View::Row_View(std::shared_ptr<const std::vector<Column_Info>> columns, int first, int end)
    : columns_(std::move(columns)), first_(first), end_(end) {}

Row_View::Row_View(const Engine_Statement& statement, int first, int end)
    : described_by_(&statement), first_(first), end_(end) {}

void Row_View::Show_Statement_Row(const Engine_Statement& statement) {
  statement_ = &statement;
  row_ = nullptr;
  next_ask_ = 0;
}

void Row_View::Show_Row(const Row& row) {
  statement_ = nullptr;
  row_ = &row;
  next_ask_ = 0;
}

void Row_View::Show_None() noexcept {
  statement_ = nullptr;
  row_ = nullptr;
  next_ask_ = 0;
}

int Row_View::Position(std::string_view column) const {
  if (described_by_ != nullptr) {
    const int position = described_by_->Column_Position(column, first_);
    return position < end_ ? position : -1;
  }
  if (next_ask_ < asked_.size()) {
    const Asked& asked = asked_[next_ask_];
    if (asked.name == column.data() && asked.size == column.size()) {
      ++next_ask_;
      return asked.position;
    }
  }
  const int position = Find_Column(*columns_, first_, end_, column);
  if (next_ask_ < asked_.size()) {
    asked_[next_ask_] = {column.data(), column.size(), position};
  } else {
    asked_.push_back({column.data(), column.size(), position});
  }
  ++next_ask_;
  return position;
}

Variant Row_View::Field(std::string_view column) const {
  const int position = Position(column);
  // The recordset's errors, in its order: an unknown column first, then no current row.
  if (position < 0)
    Raise_Storage_Error(database_error::Column_Not_Found, kRecordsetSource,
                        "Column not found: " + std::string(column));
  if (At_End())
    Raise_Storage_Error(
        database_error::No_Current_Record, kRecordsetSource,
        "No current record: the recordset is at its end or the row no longer exists");
  const auto i = static_cast<std::size_t>(position);
  if (row_ != nullptr) return (*row_)[i];
  const Column_Kind kind =
      described_by_ != nullptr ? described_by_->Column(position).kind : (*columns_)[i].kind;
  return statement_->Value(position, kind);
}

Variant Row_View::Invoke(std::string_view, Invoke_Kind, Args&) {
  Raise(error_number::Member_Not_Found);
}

Object_Ref Joined_Row_For(const Object_Ref& recordset, const Variant& key) {
  const Object* object = recordset.Get_Object();
  if (object == nullptr || typeid(*object) != typeid(Row_View)) return Object_Ref();
  const auto& joined = static_cast<const Row_View*>(object)->Joined();
  // The join compares the stored values; a query by number would compare the number the
  // value converts to. They agree for a whole number stored as one.
  if (joined == nullptr || key.Type() != Variant_Type::Long) return Object_Ref();
  return Object_Ref(joined);
}

bool Is_Sole_Primary_Key(Engine_Connection& db, const Column_Info& column) {
  if (column.origin_table.empty() || column.origin_column.empty()) return false;
  std::vector<std::string> key;
  try {
    key = db.Primary_Key(column.origin_schema, column.origin_table, kRecordsetSource);
  } catch (const Database_Error&) {
    return false;
  }
  return key.size() == 1 && Equal_Ignoring_Case(key[0], column.origin_column);
}

Joined_Query::Joined_Query(Engine_Connection& db, const std::string& sql, const Args& parameters,
                           std::string_view own_key, std::string_view joined_key) {
  try {
    statement_.emplace(db.Prepare_Cached(sql, kRecordsetSource));
  } catch (const Database_Error&) {
    return;  // a table or column the join needs is missing: the caller's query tells
  }
  for (std::size_t i = 0; i < parameters.size(); ++i)
    (*statement_)->Bind(static_cast<int>(i + 1), parameters[i]);
  // The columns are taken after the first step, which compiles a kept statement again
  // when the schema changed.
  row_ready_ = (*statement_)->Step();
  columns_ = std::make_shared<std::vector<Column_Info>>();
  const int count = (*statement_)->Column_Count();
  for (int i = 0; i < count; ++i) columns_->push_back((*statement_)->Column(i));
  const int marker = Find_Column(*columns_, 0, count, kMarker);
  const int own = marker < 0 ? -1 : Find_Column(*columns_, 0, marker, own_key);
  joined_key_ = marker < 0 ? -1 : Find_Column(*columns_, marker + 1, count, joined_key);
  if (own < 0 || joined_key_ < 0 ||
      !Is_Sole_Primary_Key(db, (*columns_)[static_cast<std::size_t>(own)]) ||
      !Is_Sole_Primary_Key(db, (*columns_)[static_cast<std::size_t>(joined_key_)])) {
    statement_.reset();  // back to the cache, reset: it holds nothing while the caller reads
    row_ready_ = false;
    return;
  }
  own_ = std::make_shared<Row_View>(columns_, 0, marker);
  joined_ = std::make_shared<Row_View>(columns_, marker + 1, count);
  own_->Attach(joined_);
  own_ref_ = Object_Ref(own_);
  usable_ = true;
  if (row_ready_) Show();
}

void Joined_Query::Next() {
  row_ready_ = (*statement_)->Step();
  if (row_ready_) Show();
}

void Joined_Query::Show() {
  own_->Show_Statement_Row(**statement_);
  // A key is never Null in a row that matched; all of the joined columns are in one that
  // did not.
  const Column_Kind kind = (*columns_)[static_cast<std::size_t>(joined_key_)].kind;
  if ((*statement_)->Value(joined_key_, kind).Is_Null()) {
    joined_->Show_None();
  } else {
    joined_->Show_Statement_Row(**statement_);
  }
}

bool Load_Joined_Row(Engine_Connection& db, const char* sql, std::span<const Variant> parameters,
                     std::string_view joined_key,
                     const std::function<void(const Object_Ref&)>& load) {
  std::optional<Lent_Statement> statement;
  try {
    statement.emplace(db.Prepare_Cached(sql, kRecordsetSource));
  } catch (const Database_Error&) {
    return false;  // a table or column the join needs is missing: the caller's queries tell
  }
  Engine_Statement& query = **statement;
  for (std::size_t i = 0; i < parameters.size(); ++i)
    query.Bind(static_cast<int>(i + 1), parameters[i]);
  const bool found = query.Step();
  const int count = query.Column_Count();
  const int marker = query.Column_Position(Joined_Query::kMarker);
  if (marker < 0) return false;
  const int key = query.Column_Position(joined_key, marker + 1);
  if (key < 0) return false;
  auto own = std::make_shared<Row_View>(query, 0, marker);
  auto joined = std::make_shared<Row_View>(query, marker + 1, count);
  own->Attach(joined);
  if (!found) {
    own->Show_None();
    joined->Show_None();
    load(Object_Ref(own));
    return true;
  }
  own->Show_Statement_Row(query);
  if (query.Value(key, query.Column(key).kind).Is_Null()) {
    joined->Show_None();
  } else {
    joined->Show_Statement_Row(query);
  }
  // The row is loaded where it is; a second row would mean that a key the join relies on
  // is not unique, and then the caller's queries decide (a load from them starts anew),
  // also over a failure of this one.
  try {
    load(Object_Ref(own));
  } catch (...) {
    own->Show_None();
    joined->Show_None();
    if (query.Step()) return false;
    throw;
  }
  own->Show_None();
  joined->Show_None();
  return !query.Step();
}

std::optional<Keyed_Rows> Keyed_Rows::Read(Engine_Connection& db, std::string_view table,
                                           std::string_view key,
                                           const std::vector<std::int32_t>& keys) {
  Keyed_Rows result;
  for (std::size_t from = 0; from < keys.size(); from += kKeysPerQuery) {
    const std::size_t count = std::min(kKeysPerQuery, keys.size() - from);
    std::string sql =
        "SELECT * FROM " + std::string(table) + " WHERE " + std::string(key) + " IN (";
    for (std::size_t k = 0; k < count; ++k) sql += (k > 0 ? ", ?" : "?") + std::to_string(k + 1);
    sql += ")";
    std::optional<Lent_Statement> statement;
    try {
      statement.emplace(db.Prepare_Cached(sql, kRecordsetSource));
    } catch (const Database_Error&) {
      return std::nullopt;
    }
    for (std::size_t k = 0; k < count; ++k)
      (*statement)->Bind(static_cast<int>(k + 1), Variant(keys[from + k]));
    bool row_ready = (*statement)->Step();
    const int columns = (*statement)->Column_Count();
    if (result.columns_ == nullptr) {
      result.columns_ = std::make_shared<std::vector<Column_Info>>();
      for (int i = 0; i < columns; ++i) result.columns_->push_back((*statement)->Column(i));
      const int at = Find_Column(*result.columns_, 0, columns, key);
      if (at < 0 || !Is_Sole_Primary_Key(db, (*result.columns_)[static_cast<std::size_t>(at)]))
        return std::nullopt;
    } else if (static_cast<std::size_t>(columns) != result.columns_->size()) {
      return std::nullopt;
    }
    const int at = Find_Column(*result.columns_, 0, columns, key);
    for (; row_ready; row_ready = (*statement)->Step()) {
      Row row;
      row.reserve(static_cast<std::size_t>(columns));
      for (int i = 0; i < columns; ++i)
        row.push_back((*statement)->Value(i, (*result.columns_)[static_cast<std::size_t>(i)].kind));
      const Variant& number = row[static_cast<std::size_t>(at)];
      // A query by number compares the number a value converts to; the IN list, the
      // stored value. They agree for whole numbers stored as such.
      if (number.Type() != Variant_Type::Long) return std::nullopt;
      result.rows_.emplace(number.To_Long(), std::move(row));
    }
  }
  if (result.columns_ == nullptr) result.columns_ = std::make_shared<std::vector<Column_Info>>();
  result.view_ =
      std::make_shared<Row_View>(result.columns_, 0, static_cast<int>(result.columns_->size()));
  return result;
}

Object_Ref Keyed_Rows::Row_Of(std::int32_t key) const {
  auto found = rows_.find(key);
  if (found == rows_.end()) {
    view_->Show_None();
  } else {
    view_->Show_Row(found->second);
  }
  return Object_Ref(view_);
}

}  // namespace morvek::detail
