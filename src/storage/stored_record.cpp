// The persistence skeleton of the stored classes: loads by identifier and saves with the
// engine's statements kept on the call's connection, the record-access patterns for the
// rest.

#include "storage/stored_record.hpp"

#include <memory>
#include <optional>

#include "morvek/variant.hpp"
#include "storage/call_connection.hpp"
#include "storage/engine_error.hpp"
#include "storage/joined_rows.hpp"
#include "storage/record_access.hpp"

namespace morvek::detail {

bool Load_Record_By_Id(const Stored_Table& table, std::int32_t id, const Row_Loader& load) {
  // The connection opens before the object changes, so a failed open leaves it as it was.
  Call_Connection call;
  Lent_Statement statement = call.Engine().Prepare_Cached(table.select_by_id, kRecordsetSource);
  statement->Bind(1, Variant(id));
  const bool found = statement->Step();
  // The row is read where it is, as the current row of a one-row recordset.
  auto row = std::make_shared<Row_View>(*statement, 0, statement->Column_Count());
  if (found) {
    row->Show_Statement_Row(*statement);
  } else {
    row->Show_None();
  }
  load(Object_Ref(row));
  return true;
}

void Load_Record_From_SQL(const std::string& sql, const Row_Loader& load) {
  Read_Pattern(sql, load);
}

namespace {

struct Applied {
  Row_Save* row;
  std::int32_t old_id;
};

void Put_Back(std::vector<Applied>& applied) noexcept {
  for (auto it = applied.rbegin(); it != applied.rend(); ++it) {
    *it->row->id = it->old_id;
    *it->row->changed = true;
  }
  applied.clear();
}

[[noreturn]] void Raise_Row_Gone() {
  Raise_Storage_Error(database_error::No_Current_Record, kRecordsetSource,
                      "No current record: the recordset is at its end or the row no longer "
                      "exists");
}

enum class Fast_Write { Written, Through_Recordset };

// The rows with the table's own statements. Through_Recordset when the tables do not fit
// them; nothing is written then (a transaction of the call's own is rolled back; inside
// a joint write nothing of it ran).
Fast_Write Write_With_Statements(std::span<Row_Save> rows, std::vector<Applied>& applied) {
  Call_Connection call;
  Engine_Connection& db = call.Engine();
  // Statements are prepared (or lent from the connection's cache) before the
  // transaction begins: one that does not fit the tables fails before anything ran.
  std::vector<Lent_Statement> statements;
  statements.reserve(rows.size());
  try {
    for (const Row_Save& row : rows)
      if (*row.changed)
        statements.push_back(
            db.Prepare_Cached(*row.id == -1 ? row.table->insert_returning : row.table->update_by_id,
                              kRecordsetSource));
  } catch (const Database_Error& e) {
    if (db.Is_Schema_Mismatch(e)) return Fast_Write::Through_Recordset;
    throw;
  }
  std::optional<Write_Transaction> transaction;
  if (!call.Joined()) transaction.emplace(db);
  std::vector<Variant> values;
  std::size_t next = 0;
  try {
    for (Row_Save& row : rows) {
      if (!*row.changed) continue;
      Engine_Statement& statement = *statements[next++];
      row.values(row.object, values);
      for (std::size_t i = 0; i < values.size(); ++i)
        statement.Bind(static_cast<int>(i + 1), values[i]);
      std::int32_t id = *row.id;
      if (id == -1) {
        // RETURNING gives the new row's key; a row a trigger kept out returns none.
        if (!statement.Step()) {
          if (!transaction) Raise_Row_Gone();
          Put_Back(applied);
          statements.clear();
          return Fast_Write::Through_Recordset;
        }
        id = statement.Value(0, Column_Kind::Plain).To_Long();
        statement.Run();
      } else {
        statement.Bind(static_cast<int>(values.size() + 1), Variant(id));
        statement.Run();
        const std::int64_t changed = statement.Rows_Changed();
        if (changed == 0) Raise_Row_Gone();
        if (changed > 1) {
          // The identifier names several rows (the table has no key): only a recordset
          // can tell which row is the object's, and it refuses to.
          if (!transaction)
            Raise_Storage_Error(database_error::Not_Updatable, kRecordsetSource,
                                "Rows of " + row.table->table +
                                    " cannot be changed: the query does not select its key");
          Put_Back(applied);
          statements.clear();
          return Fast_Write::Through_Recordset;
        }
      }
      applied.push_back({&row, *row.id});
      *row.id = id;
      *row.changed = false;
    }
    statements.clear();  // reset, so that they hold nothing when the transaction ends
    if (transaction) transaction->Commit();
  } catch (const Database_Error& e) {
    Put_Back(applied);
    statements.clear();
    // A statement kept from an earlier call that no longer fits tables another
    // connection changed: in a transaction of the call's own, which then rolls back,
    // the rows are written as a new connection would write them.
    if (transaction && db.Is_Schema_Mismatch(e)) return Fast_Write::Through_Recordset;
    throw;
  } catch (...) {
    Put_Back(applied);
    throw;
  }
  return Fast_Write::Written;
}

void Write_One_Through_Recordset(Row_Save& row) {
  if (!*row.changed) return;
  const std::int32_t old_id = *row.id;
  const bool is_new = old_id == -1;
  std::int32_t assigned_id = old_id;
  // A stored object whose row has vanished has no current row: the first assignment
  // fails and nothing is written.
  Write_Pattern(
      row.table->select_for_write, is_new, [&row](Recordset& rs) { row.assign(row.object, rs); },
      [&](Recordset& rs) {
        if (is_new) assigned_id = rs.Field_Value(row.table->key).To_Long();
      },
      {Variant(old_id)});
  On_Rollback(*row.owner, [&id = *row.id, &changed = *row.changed, old_id] {
    id = old_id;
    changed = true;
  });
  *row.id = assigned_id;
  *row.changed = false;
}

}  // namespace

bool Save_Rows(std::span<Row_Save> rows) {
  std::vector<Applied> applied;
  if (Write_With_Statements(rows, applied) == Fast_Write::Written) {
    // The owner holds the fields the undo step writes; it runs only while the owner lives.
    for (const Applied& done : applied)
      On_Rollback(*done.row->owner,
                  [&id = *done.row->id, &changed = *done.row->changed, old_id = done.old_id] {
                    id = old_id;
                    changed = true;
                  });
    return true;
  }
  if (rows.size() == 1) {
    Write_One_Through_Recordset(rows[0]);
  } else {
    Write_Together([&] {
      for (Row_Save& row : rows) Write_One_Through_Recordset(row);
    });
  }
  return true;
}

bool Delete_Record(const Stored_Table& table, std::int32_t id, const std::function<void()>& reset) {
  if (id == -1) {
    reset();
    return false;
  }
  Statement_Pattern(table.delete_by_id, {Variant(id)});
  reset();
  return true;
}

}  // namespace morvek::detail
