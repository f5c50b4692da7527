#pragma once
// Rows that the stored classes' row readers (Load_from_Recordset) read in place, without
// a recordset per object: a set's one query reading its events joined to their readings,
// and the rows of a table fetched for many keys at once. Each result is used only where it
// gives exactly what one query per object gives; otherwise the caller falls back to that.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "morvek/object.hpp"
#include "morvek/variant.hpp"
#include "storage/engine.hpp"

namespace morvek::detail {

using Row = std::vector<Variant>;

// Columns [first, end) of a row, seen as the current row of a one-row recordset through
// At_End and Field_Value (record_access.hpp): a name it lacks raises Column_Not_Found
// like a recordset's field, and a view that shows no row is at its end. A view of an
// event's columns may carry the view of its reading's columns (Joined).
class Row_View final : public Object {
 public:
  Row_View(std::shared_ptr<const std::vector<Column_Info>> columns, int first, int end);
  // Columns [first, end) of `statement`'s result, named and read as it describes them
  // (it must outlive the view's use).
  Row_View(const Engine_Statement& statement, int first, int end);

  void Show_Statement_Row(const Engine_Statement& statement);  // its current row
  void Show_Row(const Row& row);  // a row read earlier (whole, by result position)
  void Show_None() noexcept;

  bool At_End() const noexcept { return statement_ == nullptr && row_ == nullptr; }
  Variant Field(std::string_view column) const;
  bool Has_Field(std::string_view column) const { return Position(column) >= 0; }

  void Attach(std::shared_ptr<Row_View> joined) { joined_ = std::move(joined); }
  const std::shared_ptr<Row_View>& Joined() const noexcept { return joined_; }

  Variant Invoke(std::string_view member, Invoke_Kind kind, Args& args) override;

 private:
  int Position(std::string_view column) const;

  std::shared_ptr<const std::vector<Column_Info>> columns_;
  const Engine_Statement* described_by_ = nullptr;  // names the columns when columns_ is null
  int first_, end_;
  const Engine_Statement* statement_ = nullptr;
  const Row* row_ = nullptr;
  std::shared_ptr<Row_View> joined_;
  // The readers ask for the same names in the same order on every row: positions are
  // remembered by the order of asking (the names are the readers' literals).
  struct Asked {
    const char* name;
    std::size_t size;
    int position;
  };
  mutable std::vector<Asked> asked_;
  mutable std::size_t next_ask_ = 0;
};

// For an event's row reader: the view of its reading's columns when `recordset` is a row
// of a joined query and `key` (the row's GPS_READING_ID) is the whole number the join
// matched on, as a query of the reading by that number would; otherwise Nothing (the
// reading then loads itself).
Object_Ref Joined_Row_For(const Object_Ref& recordset, const Variant& key);

// A query of the library's own whose rows carry, after a marker column, the row of the
// table they refer to: "SELECT A.*, 0 AS <marker>, B.* FROM A LEFT JOIN B ON B.<key> =
// A.<reference> ...". It stands for a query of A followed by one query of B per row
// only when B's key is B's one primary key column (so a row of A meets at most one row
// of B) and A's key `own_key` is A's (so its rows come in the same order and number);
// Usable() says so. Constructing it prepares and runs the query and steps to the first
// row; the errors of a query that fails while stepping reach the caller.
class Joined_Query {
 public:
  Joined_Query(Engine_Connection& db, const std::string& sql, const Args& parameters,
               std::string_view own_key, std::string_view joined_key);
  static constexpr const char* kMarker = "MORVEK_JOINED_ROW";

  bool Usable() const noexcept { return usable_; }
  bool Row_Ready() const noexcept { return row_ready_; }
  void Next();
  // The current row's own columns, the joined row's attached (at its end when there was
  // none).
  const Object_Ref& Row() const noexcept { return own_ref_; }

 private:
  void Show();

  std::optional<Lent_Statement> statement_;
  std::shared_ptr<std::vector<Column_Info>> columns_;
  std::shared_ptr<Row_View> own_, joined_;
  Object_Ref own_ref_;
  int joined_key_ = -1;
  bool usable_ = false;
  bool row_ready_ = false;
};

// The one row of a query of the library's own that joins a row of table A to the row of
// table B it refers to ("SELECT A.*, 0 AS <marker>, B.* FROM A LEFT JOIN B ON B.<key> =
// A.<reference> WHERE <A's key> = ?1"), with `parameters` bound, handed to `load` as the
// current row of A's columns, B's attached (at its end when the join found none, or when
// `joined_key` is Null). It stands for a query of A and one of B only when the result
// has one row or none, whatever the tables' keys: when the query cannot be prepared or
// the result has more rows (a key that is not unique), nothing is handed over and the
// result is false, for the caller to query each table in turn. Errors of running it
// reach the caller.
bool Load_Joined_Row(Engine_Connection& db, const char* sql, std::span<const Variant> parameters,
                     std::string_view joined_key,
                     const std::function<void(const Object_Ref&)>& load);

// The rows of `table` whose whole-number `key` is one of `keys`, read with one query
// per 500 keys. They stand for one query per key only when `key` is the table's one
// primary key column and every row's key reads as a whole number; otherwise (or when the
// query does not compile) the result is empty and the caller queries key by key.
class Keyed_Rows {
 public:
  static std::optional<Keyed_Rows> Read(Engine_Connection& db, std::string_view table,
                                        std::string_view key,
                                        const std::vector<std::int32_t>& keys);
  // The row of `key` as a one-row recordset, at its end when the table has none.
  Object_Ref Row_Of(std::int32_t key) const;

 private:
  std::shared_ptr<std::vector<Column_Info>> columns_;
  std::unordered_map<std::int32_t, Row> rows_;
  std::shared_ptr<Row_View> view_;
};

// True when `column` of `db`'s result is its table's one primary key column.
bool Is_Sole_Primary_Key(Engine_Connection& db, const Column_Info& column);

}  // namespace morvek::detail
