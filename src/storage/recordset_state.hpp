#pragma once
// The state behind a Recordset: the static snapshot of its rows, the row being added or
// edited, and what is known about the one table its rows can be written back to.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "morvek/recordset.hpp"
#include "storage/engine.hpp"

namespace morvek::detail {

using Row = std::vector<Variant>;

enum class Edit_Mode { None, Editing, Adding };

// The table a recordset writes to, found when it first writes.
struct Write_Target {
  std::string schema;
  std::string table;
  // Result positions of the table's primary key columns, in key order; empty when the
  // table has no declared key or the query does not select all of it.
  std::vector<std::size_t> key_positions;
  // The key's column names in key order, whether the query selects them or not.
  std::vector<std::string> key_columns;
};

struct Recordset_State {
  std::shared_ptr<Connection> connection;
  std::vector<Column_Info> columns;
  std::vector<Row> rows;
  std::size_t position = 0;  // current row; rows.size() at the end

  Edit_Mode edit = Edit_Mode::None;
  Row edit_row;             // the row being edited or added
  std::vector<bool> dirty;  // columns assigned since AddNew or the first assignment
  std::optional<Write_Target> target;

  // Forgets the snapshot and any pending change; keeps the connection.
  void Clear() noexcept;
  bool At_End() const noexcept { return edit != Edit_Mode::Adding && position >= rows.size(); }

  // Writing (recordset_update.cpp). Target() raises Not_Updatable when the query's columns
  // do not come from exactly one table; Write_Pending runs the INSERT or UPDATE of the
  // assigned columns in a transaction of its own unless one is open, and reads the row
  // back into the snapshot. On failure nothing is written and the change stays pending.
  const Write_Target& Target();
  void Write_Pending();

 private:
  // The statements of Write_Pending; each returns the row as read back.
  Row Insert_Row(Engine_Connection& db, const Write_Target& target) const;
  Row Update_Row(Engine_Connection& db, const Write_Target& target) const;
};

}  // namespace morvek::detail
