// Recordset: writing the pending row back to its table (AddNew/assignments/Update) with
// bound parameters, and reading it again so the snapshot holds what the database stored,
// the identifier it assigned included.

#include <sqlite3.h>

#include "common/names.hpp"
#include "storage/engine_error.hpp"
#include "storage/recordset_impl.hpp"
#include "storage/sql_statement.hpp"

namespace morvek {
namespace {

using detail::kRecordsetSource;

sqlite3* Open_Handle(const std::shared_ptr<Connection>& connection) {
  if (connection == nullptr || !connection->Is_Open())
    detail::Raise_Storage_Error(database_error::Object_Closed, kRecordsetSource,
                                "The recordset has no open connection");
  return connection->Handle();
}

std::string Table_Name(const Write_Target& target) {
  return detail::Quote_Identifier(target.schema) + "." + detail::Quote_Identifier(target.table);
}

std::vector<std::size_t> Dirty_Positions(const std::vector<bool>& dirty) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < dirty.size(); ++i)
    if (dirty[i]) out.push_back(i);
  return out;
}

// " WHERE k1 = ?n AND k2 = ?n+1 ..." over the key columns, parameters from `first`.
std::string Key_Condition(const std::vector<Column_Info>& columns,
                          const std::vector<std::size_t>& key, int first) {
  std::string sql = " WHERE ";
  for (std::size_t k = 0; k < key.size(); ++k) {
    if (k > 0) sql += " AND ";
    sql += detail::Quote_Identifier(columns[key[k]].origin_column) + " = ?" +
           std::to_string(first + static_cast<int>(k));
  }
  return sql;
}

// Reads the written row again: the table's columns by their origin names; columns the
// query computed keep the values they had. `where` selects the row, `where_values` are
// bound to its parameters.
Row Read_Back(sqlite3* db, const std::vector<Column_Info>& columns, const Write_Target& target,
              const Row& written, const std::string& where, const Row& where_values) {
  std::string sql = "SELECT ";
  std::vector<std::size_t> read;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].origin_table != target.table || columns[i].origin_schema != target.schema)
      continue;
    if (!read.empty()) sql += ", ";
    sql += detail::Quote_Identifier(columns[i].origin_column);
    read.push_back(i);
  }
  Row row = written;
  if (read.empty()) return row;
  sql += " FROM " + Table_Name(target) + where;
  detail::Sql_Statement statement(db, sql, kRecordsetSource);
  for (std::size_t k = 0; k < where_values.size(); ++k)
    detail::Bind_Variant(statement.Get(), static_cast<int>(k + 1), where_values[k]);
  if (!statement.Step()) return row;  // gone already (a trigger): keep what was written
  for (std::size_t j = 0; j < read.size(); ++j)
    row[read[j]] = detail::Read_Column(statement.Get(), static_cast<int>(j), columns[read[j]].kind);
  return row;
}

}  // namespace

Row Recordset::Impl::Insert_Row(sqlite3* db, const Write_Target& target) const {
  const Impl& rs = *this;
  const std::vector<std::size_t> assigned = Dirty_Positions(rs.dirty);
  std::string sql = "INSERT INTO " + Table_Name(target);
  if (assigned.empty()) {
    sql += " DEFAULT VALUES";
  } else {
    std::string names, marks;
    for (std::size_t k = 0; k < assigned.size(); ++k) {
      if (k > 0) {
        names += ", ";
        marks += ", ";
      }
      names += detail::Quote_Identifier(rs.columns[assigned[k]].origin_column);
      marks += "?" + std::to_string(k + 1);
    }
    sql += " (" + names + ") VALUES (" + marks + ")";
  }
  {
    detail::Sql_Statement statement(db, sql, kRecordsetSource);
    for (std::size_t k = 0; k < assigned.size(); ++k)
      detail::Bind_Variant(statement.Get(), static_cast<int>(k + 1), rs.edit_row[assigned[k]]);
    statement.Run();
  }
  // Find the new row by its key when the caller gave all of it, else by its rowid (which
  // is the identifier itself for an INTEGER PRIMARY KEY).
  bool key_given = !target.key_positions.empty();
  for (std::size_t k : target.key_positions)
    key_given = key_given && rs.dirty[k] && !rs.edit_row[k].Is_Null();
  if (key_given) {
    Row key_values;
    for (std::size_t k : target.key_positions) key_values.push_back(rs.edit_row[k]);
    return Read_Back(db, rs.columns, target, rs.edit_row,
                     Key_Condition(rs.columns, target.key_positions, 1), key_values);
  }
  // The rowid is the engine's own number, written as a literal to keep all 64 bits.
  return Read_Back(db, rs.columns, target, rs.edit_row,
                   " WHERE rowid = " + std::to_string(sqlite3_last_insert_rowid(db)), {});
}

Row Recordset::Impl::Update_Row(sqlite3* db, const Write_Target& target) const {
  const Impl& rs = *this;
  const std::vector<std::size_t> assigned = Dirty_Positions(rs.dirty);
  if (assigned.empty()) return rs.edit_row;
  const Row& original = rs.rows[rs.position];
  std::string sql = "UPDATE " + Table_Name(target) + " SET ";
  for (std::size_t k = 0; k < assigned.size(); ++k) {
    if (k > 0) sql += ", ";
    sql += detail::Quote_Identifier(rs.columns[assigned[k]].origin_column) + " = ?" +
           std::to_string(k + 1);
  }
  sql += Key_Condition(rs.columns, target.key_positions, static_cast<int>(assigned.size()) + 1);
  {
    detail::Sql_Statement statement(db, sql, kRecordsetSource);
    int index = 1;
    for (std::size_t k : assigned) detail::Bind_Variant(statement.Get(), index++, rs.edit_row[k]);
    for (std::size_t k : target.key_positions)
      detail::Bind_Variant(statement.Get(), index++, original[k]);
    statement.Run();
  }
  if (sqlite3_changes(db) == 0)
    detail::Raise_Storage_Error(database_error::No_Current_Record, kRecordsetSource,
                                "No current record: the row to update no longer exists");
  Row key_values;
  for (std::size_t k : target.key_positions) key_values.push_back(rs.edit_row[k]);
  return Read_Back(db, rs.columns, target, rs.edit_row,
                   Key_Condition(rs.columns, target.key_positions, 1), key_values);
}

const Write_Target& Recordset::Impl::Target() {
  if (target) return *target;
  Write_Target found;
  bool several = false;
  for (const Column_Info& c : columns) {
    if (c.origin_table.empty()) continue;
    if (found.table.empty()) {
      found.schema = c.origin_schema;
      found.table = c.origin_table;
    } else if (c.origin_table != found.table || c.origin_schema != found.schema) {
      several = true;
    }
  }
  if (found.table.empty() || several)
    detail::Raise_Storage_Error(database_error::Not_Updatable, kRecordsetSource,
                                "The recordset cannot be written: its query does not read "
                                "exactly one table");
  sqlite3* db = Open_Handle(connection);
  detail::Sql_Statement keys(
      db, "SELECT name FROM pragma_table_info(?1, ?2) WHERE pk > 0 ORDER BY pk", kRecordsetSource);
  detail::Bind_Variant(keys.Get(), 1, Variant(found.table));
  detail::Bind_Variant(keys.Get(), 2, Variant(found.schema));
  bool all_selected = true;
  while (keys.Step()) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(keys.Get(), 0));
    const std::string key = text != nullptr ? text : "";
    bool selected = false;
    for (std::size_t i = 0; i < columns.size() && !selected; ++i) {
      if (columns[i].origin_table == found.table && columns[i].origin_schema == found.schema &&
          detail::Equal_Ignoring_Case(columns[i].origin_column, key)) {
        found.key_positions.push_back(i);
        selected = true;
      }
    }
    all_selected = all_selected && selected;
  }
  if (!all_selected) found.key_positions.clear();
  target = std::move(found);
  return *target;
}

void Recordset::Impl::Write_Pending() {
  sqlite3* db = Open_Handle(connection);
  const Write_Target& where = Target();
  // A caller's transaction (the write pattern's) covers the write; otherwise it gets its
  // own. IMMEDIATE takes the write lock at once, so two writers wait for each other in
  // turn instead of deadlocking on a lock upgrade.
  const bool own_transaction = sqlite3_get_autocommit(db) != 0;
  if (own_transaction) detail::Execute_Fixed(db, "BEGIN IMMEDIATE", kRecordsetSource);
  try {
    Row stored = edit == Edit_Mode::Adding ? Insert_Row(db, where) : Update_Row(db, where);
    if (own_transaction) detail::Execute_Fixed(db, "COMMIT", kRecordsetSource);
    if (edit == Edit_Mode::Adding) {
      rows.push_back(std::move(stored));
      position = rows.size() - 1;
    } else {
      rows[position] = std::move(stored);
    }
  } catch (...) {
    if (own_transaction && sqlite3_get_autocommit(db) == 0)
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
  edit = Edit_Mode::None;
  edit_row.clear();
  dirty.clear();
}

}  // namespace morvek
