// Recordset: writing the pending row back to its table (AddNew/assignments/Update) with
// bound parameters, and reading it again so the snapshot holds what the database stored,
// the identifier it assigned included.

#include "common/names.hpp"
#include "storage/connection_engine.hpp"
#include "storage/engine_error.hpp"
#include "storage/recordset_state.hpp"
#include "storage/sql_text.hpp"

namespace morvek::detail {
namespace {

std::string Table_Name(const Write_Target& target) {
  return Quote_Identifier(target.schema) + "." + Quote_Identifier(target.table);
}

std::vector<std::size_t> Dirty_Positions(const std::vector<bool>& dirty) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < dirty.size(); ++i)
    if (dirty[i]) out.push_back(i);
  return out;
}

// " WHERE k1 = ?n AND k2 = ?n+1 ..." over the named columns, parameters from `first`.
std::string Condition(const std::vector<std::string>& names, int first) {
  std::string sql = " WHERE ";
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (k > 0) sql += " AND ";
    sql += Quote_Identifier(names[k]) + " = ?" + std::to_string(first + static_cast<int>(k));
  }
  return sql;
}

std::vector<std::string> Origin_Names(const std::vector<Column_Info>& columns,
                                      const std::vector<std::size_t>& positions) {
  std::vector<std::string> names;
  for (std::size_t i : positions) names.push_back(columns[i].origin_column);
  return names;
}

// Reads the written row again: the table's columns by their origin names; columns the
// query computed keep the values they had. `where` selects the row, `where_values` are
// bound to its parameters.
Row Read_Back(Engine_Connection& db, const std::vector<Column_Info>& columns,
              const Write_Target& target, const Row& written, const std::string& where,
              const Row& where_values) {
  std::string sql = "SELECT ";
  std::vector<std::size_t> read;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].origin_table != target.table || columns[i].origin_schema != target.schema)
      continue;
    if (!read.empty()) sql += ", ";
    sql += Quote_Identifier(columns[i].origin_column);
    read.push_back(i);
  }
  Row row = written;
  if (read.empty()) return row;
  sql += " FROM " + Table_Name(target) + where;
  Lent_Statement statement = db.Prepare_Cached(sql, kRecordsetSource);
  for (std::size_t k = 0; k < where_values.size(); ++k)
    statement->Bind(static_cast<int>(k + 1), where_values[k]);
  if (!statement->Step()) return row;  // gone already (a trigger): keep what was written
  for (std::size_t j = 0; j < read.size(); ++j)
    row[read[j]] = statement->Value(static_cast<int>(j), columns[read[j]].kind);
  return row;
}

}  // namespace

Row Recordset_State::Insert_Row(Engine_Connection& db, const Write_Target& target) const {
  const std::vector<std::size_t> assigned = Dirty_Positions(dirty);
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
      names += Quote_Identifier(columns[assigned[k]].origin_column);
      marks += "?" + std::to_string(k + 1);
    }
    sql += " (" + names + ") VALUES (" + marks + ")";
  }
  // The new row is found again by its key when the caller gave all of it, else by what
  // the engine says locates the row the last insert added (on SQLite the identifier
  // itself for an INTEGER PRIMARY KEY); an engine without such a condition has the insert
  // return the key it assigned.
  bool key_given = !target.key_positions.empty();
  for (std::size_t k : target.key_positions)
    key_given = key_given && dirty[k] && !edit_row[k].Is_Null();
  const std::string located = db.Last_Insert_Condition();
  const bool returning = !key_given && located.empty() && !target.key_columns.empty();
  if (returning) {
    sql += " RETURNING ";
    for (std::size_t k = 0; k < target.key_columns.size(); ++k)
      sql += (k > 0 ? ", " : "") + Quote_Identifier(target.key_columns[k]);
  }
  Row key_values;
  {
    Lent_Statement statement = db.Prepare_Cached(sql, kRecordsetSource);
    for (std::size_t k = 0; k < assigned.size(); ++k)
      statement->Bind(static_cast<int>(k + 1), edit_row[assigned[k]]);
    if (returning && statement->Step())
      for (std::size_t k = 0; k < target.key_columns.size(); ++k)
        key_values.push_back(statement->Value(static_cast<int>(k), Column_Kind::Plain));
    statement->Run();
  }
  if (key_given) {
    for (std::size_t k : target.key_positions) key_values.push_back(edit_row[k]);
    return Read_Back(db, columns, target, edit_row,
                     Condition(Origin_Names(columns, target.key_positions), 1), key_values);
  }
  if (returning && key_values.size() == target.key_columns.size())
    return Read_Back(db, columns, target, edit_row, Condition(target.key_columns, 1), key_values);
  if (!located.empty()) return Read_Back(db, columns, target, edit_row, located, {});
  return edit_row;  // nothing locates the row: keep what was written
}

Row Recordset_State::Update_Row(Engine_Connection& db, const Write_Target& target) const {
  const std::vector<std::size_t> assigned = Dirty_Positions(dirty);
  if (assigned.empty()) return edit_row;
  const Row& original = rows[position];
  const std::vector<std::string> key = Origin_Names(columns, target.key_positions);
  std::string sql = "UPDATE " + Table_Name(target) + " SET ";
  for (std::size_t k = 0; k < assigned.size(); ++k) {
    if (k > 0) sql += ", ";
    sql += Quote_Identifier(columns[assigned[k]].origin_column) + " = ?" + std::to_string(k + 1);
  }
  sql += Condition(key, static_cast<int>(assigned.size()) + 1);
  {
    Lent_Statement statement = db.Prepare_Cached(sql, kRecordsetSource);
    int index = 1;
    for (std::size_t k : assigned) statement->Bind(index++, edit_row[k]);
    for (std::size_t k : target.key_positions) statement->Bind(index++, original[k]);
    statement->Run();
    if (statement->Rows_Changed() == 0)
      Raise_Storage_Error(database_error::No_Current_Record, kRecordsetSource,
                          "No current record: the row to update no longer exists");
  }
  Row key_values;
  for (std::size_t k : target.key_positions) key_values.push_back(edit_row[k]);
  return Read_Back(db, columns, target, edit_row, Condition(key, 1), key_values);
}

const Write_Target& Recordset_State::Target() {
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
    Raise_Storage_Error(database_error::Not_Updatable, kRecordsetSource,
                        "The recordset cannot be written: its query does not read "
                        "exactly one table");
  Engine_Connection& db = Open_Engine_Of(connection.get(), kRecordsetSource);
  found.key_columns = db.Primary_Key(found.schema, found.table, kRecordsetSource);
  bool all_selected = true;
  for (const std::string& key : found.key_columns) {
    bool selected = false;
    for (std::size_t i = 0; i < columns.size() && !selected; ++i) {
      if (columns[i].origin_table == found.table && columns[i].origin_schema == found.schema &&
          Equal_Ignoring_Case(columns[i].origin_column, key)) {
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

void Recordset_State::Write_Pending() {
  Engine_Connection& db = Open_Engine_Of(connection.get(), kRecordsetSource);
  const Write_Target& where = Target();
  // A caller's transaction (the write pattern's) covers the write; otherwise it gets its
  // own, which takes the write lock at once, so two writers wait for each other in turn
  // instead of deadlocking on a lock upgrade.
  const bool own_transaction = !db.In_Transaction();
  if (own_transaction) db.Begin_Write(kRecordsetSource);
  try {
    Row stored = edit == Edit_Mode::Adding ? Insert_Row(db, where) : Update_Row(db, where);
    if (own_transaction) db.Commit(kRecordsetSource);
    if (edit == Edit_Mode::Adding) {
      rows.push_back(std::move(stored));
      position = rows.size() - 1;
    } else {
      rows[position] = std::move(stored);
    }
  } catch (...) {
    if (own_transaction) db.Rollback();
    throw;
  }
  edit = Edit_Mode::None;
  edit_row.clear();
  dirty.clear();
}

}  // namespace morvek::detail
