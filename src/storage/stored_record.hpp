#pragma once
// The persistence skeleton every stored class shares (readings, points, events, and the
// loading half for event types): Load_by_Id, Load_from_SQL, Save and Delete over one row
// of the class's table, found by its identifier column. The class supplies its column
// map (stored_columns.hpp) and how a row is read (its Load_from_Recordset).

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "morvek/object.hpp"
#include "morvek/recordset.hpp"
#include "storage/stored_columns.hpp"

namespace morvek::detail {

using Row_Loader = std::function<void(const Object_Ref& recordset)>;

// Load_by_Id: the row whose identifier is `id`, handed to `load` as the current row of a
// recordset (at its end when no row matched). True once the query ran.
bool Load_Record_By_Id(const Stored_Table& table, std::int32_t id, const Row_Loader& load);

// Load_from_SQL: the read pattern over the caller's query, run unchanged.
void Load_Record_From_SQL(const std::string& sql, const Row_Loader& load);

// One object's row in a save: its table, where it keeps its identifier (-1 while it has
// no row) and its changed flag, and its column values.
struct Row_Save {
  const Stored_Table* table;
  Object* owner;
  std::int32_t* id;
  bool* changed;
  const void* object;
  void (*values)(const void* object, std::vector<Variant>& out);
  void (*assign)(const void* object, Recordset& recordset);
};

template <class T>
Row_Save Row_To_Save(T& object, std::int32_t& id, bool& changed) {
  return {&Columns_Of<T>::Map().Table(),
          &object,
          &id,
          &changed,
          &object,
          [](const void* o, std::vector<Variant>& out) {
            Columns_Of<T>::Map().Values(*static_cast<const T*>(o), out);
          },
          [](const void* o, Recordset& rs) {
            Columns_Of<T>::Map().Assign(*static_cast<const T*>(o), rs);
          }};
}

// Save of one object or of several in one transaction (an event and, first, its reading:
// both rows or neither). Rows whose changed flag is clear are not written; each value is
// taken when its row is written, so a row can store the identifier an earlier one got.
// A new row is one INSERT that returns its key, a stored one an UPDATE of its row: with
// begin and commit, at most two statements more than rows. Where the tables do not fit
// those statements (a column missing, a row that is not one) the rows are written through
// a recordset instead, with its errors. Only a completed write gives a new object its
// identifier and clears its flag: after a failure every object is as it was, and when an
// enclosing joint write (a Batch_Scope) rolls back later, they are put back as they were
// before this save. True.
bool Save_Rows(std::span<Row_Save> rows);

// Delete: for an object with a row, the statement pattern deleting it (True also when no
// row had the identifier); False, touching no database, for one without. `reset` runs in
// both cases once the row is gone, not when the delete fails.
bool Delete_Record(const Stored_Table& table, std::int32_t id, const std::function<void()>& reset);

}  // namespace morvek::detail
