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

// A row's values in a vector whose room the thread's next save reuses: a row of a reading
// is over a kilobyte of variants, and allocating that afresh for every save of a long
// batch made the allocator tidy its free lists each time.
struct Reused_Values {
  Reused_Values() : values(std::move(Spare())) {}
  ~Reused_Values() {
    values.clear();
    Spare() = std::move(values);
  }
  Reused_Values(const Reused_Values&) = delete;
  Reused_Values& operator=(const Reused_Values&) = delete;

  static std::vector<Variant>& Spare() {
    thread_local std::vector<Variant> spare;
    return spare;
  }
  std::vector<Variant> values;
};

// The statement that writes `row` on `db`: the full INSERT or UPDATE, or, for a table of
// an older schema that lacks the optional columns, the one without them (`core`). What
// the table holds is remembered on the connection while its tables stay as they were.
//
// A new row's key comes back from its INSERT (RETURNING), or, where the engine assigns it
// as its own row id (`by_row_id`), from the engine without a statement: SQLite keeps what
// an INSERT ... RETURNING returns in temporary storage, which inside a long transaction
// (an import of millions of rows in one batch) ends up written to a file for every row.
Lent_Statement Statement_For(Engine_Connection& db, const Row_Save& row, bool& core,
                             bool& by_row_id) {
  const Stored_Table& table = *row.table;
  const bool is_new = *row.id == -1;
  core = false;
  by_row_id = is_new && db.Inserts_Assign_Row_Id(table.table, table.key);
  const std::string& full_insert = by_row_id ? table.insert_plain : table.insert_returning;
  if (table.Has_Optional()) {
    const std::uint64_t generation = db.Tables_Generation();
    const Engine_Connection::Table_Fit* fit = db.Known_Fit(&table);
    if (fit != nullptr && fit->generation == generation) {
      core = fit->lacks_optional;
    } else {
      try {
        Lent_Statement full =
            db.Prepare_Cached(is_new ? full_insert : table.update_by_id, kRecordsetSource);
        db.Note_Fit(&table, {generation, false});
        return full;
      } catch (const Database_Error& e) {
        if (!db.Is_Schema_Mismatch(e)) throw;
        core = true;
        db.Note_Fit(&table, {generation, true});
      }
    }
  }
  if (core) by_row_id = false;
  const std::string& text = core ? (is_new ? table.insert_core : table.update_core)
                                 : (is_new ? full_insert : table.update_by_id);
  return db.Prepare_Cached(text, kRecordsetSource);
}

// The rows with the table's own statements. Through_Recordset when the tables do not fit
// them; nothing is written then (a transaction of the call's own is rolled back; inside
// a joint write nothing of it ran).
Fast_Write Write_With_Statements(std::span<Row_Save> rows, std::vector<Applied>& applied) {
  Call_Connection call;
  Engine_Connection& db = call.Engine();
  std::optional<Write_Transaction> transaction;
  if (!call.Joined()) transaction.emplace(db);
  Reused_Values reused;
  std::vector<Variant>& values = reused.values;
  std::vector<std::pair<const Stored_Table*, bool>> learnt;  // tables and whether core
  bool preparing = false;
  try {
    for (Row_Save& row : rows) {
      if (!*row.changed) continue;
      // A statement that does not fit the tables fails to prepare before anything of it
      // ran (on PostgreSQL inside a savepoint, so a transaction goes on).
      bool core = false, by_row_id = false;
      preparing = true;
      std::optional<Lent_Statement> lent(Statement_For(db, row, core, by_row_id));
      preparing = false;
      std::int32_t id = *row.id;
      Fast_Write outcome = Fast_Write::Written;
      auto write = [&](Engine_Statement& statement) {
        row.values(row.object, values);
        int bound = 0;
        for (std::size_t i = 0; i < values.size(); ++i) {
          if (core && row.table->optional[i]) {
            // A table of an older schema cannot keep this value.
            if (!values[i].Is_Null() && row.table->missing != nullptr)
              row.table->missing(row.table->written[i]);
            continue;
          }
          statement.Bind(++bound, values[i]);
        }
        if (id == -1 && by_row_id) {
          // The engine's row id is the new row's key; a row a trigger kept out changed none.
          statement.Run();
          if (statement.Rows_Changed() == 0) {
            if (!transaction) Raise_Row_Gone();
            outcome = Fast_Write::Through_Recordset;
            return;
          }
          // As a key read back: one beyond 32 bits raises Overflow.
          id = Variant(static_cast<double>(db.Last_Row_Id())).To_Long();
          return;
        }
        if (id == -1) {
          // RETURNING gives the new row's key; a row a trigger kept out returns none.
          if (!statement.Step()) {
            if (!transaction) Raise_Row_Gone();
            outcome = Fast_Write::Through_Recordset;
            return;
          }
          const int key = core ? statement.Column_Position(row.table->key) : 0;
          id = statement.Value(key < 0 ? 0 : key, Column_Kind::Plain).To_Long();
          statement.Run();
          return;
        }
        statement.Bind(bound + 1, Variant(id));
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
          outcome = Fast_Write::Through_Recordset;
        }
      };
      if (core && !transaction) {
        // A kept statement for a table of an older schema learns that its table gained
        // columns when it runs; inside a batch that run must not spoil the batch's
        // transaction: it fails alone, and the row is written as the table is now.
        (*lent)->Protect_Next_Run();
        try {
          write(**lent);
        } catch (const Database_Error& e) {
          if (!db.Is_Schema_Mismatch(e)) throw;
          lent.reset();
          preparing = true;
          lent.emplace(Statement_For(db, row, core, by_row_id));
          preparing = false;
          write(**lent);
        }
      } else {
        write(**lent);
      }
      if (outcome == Fast_Write::Through_Recordset) {
        Put_Back(applied);
        return Fast_Write::Through_Recordset;
      }
      if (row.table->Has_Optional()) learnt.emplace_back(row.table, core);
      applied.push_back({&row, *row.id});
      *row.id = id;
      *row.changed = false;
    }
    if (transaction) {
      transaction->Commit();
      // The commit moved the tables' generation (SQLite counts every commit) but changed
      // no table: what the save learnt of them holds on.
      const std::uint64_t generation = db.Tables_Generation();
      for (const auto& [table, core] : learnt) db.Note_Fit(table, {generation, core});
    }
  } catch (const Database_Error& e) {
    const bool nothing_ran = applied.empty();
    Put_Back(applied);
    // A statement that does not fit the tables, or one kept from an earlier call that no
    // longer fits tables another connection changed: in a transaction of the call's own,
    // which then rolls back, the rows are written as a new connection would write them;
    // inside a joint write only when nothing of this save ran yet.
    if ((transaction || (preparing && nothing_ran)) && db.Is_Schema_Mismatch(e))
      return Fast_Write::Through_Recordset;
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
  // The owner holds the fields a rollback sets back; only while the owner lives.
  On_Rollback_Record(*row.owner, *row.id, *row.changed, old_id);
  *row.id = assigned_id;
  *row.changed = false;
}

}  // namespace

bool Save_Rows(std::span<Row_Save> rows) {
  std::vector<Applied> applied;
  if (Write_With_Statements(rows, applied) == Fast_Write::Written) {
    // The owner holds the fields a rollback sets back; only while the owner lives.
    for (const Applied& done : applied)
      On_Rollback_Record(*done.row->owner, *done.row->id, *done.row->changed, done.old_id);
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
