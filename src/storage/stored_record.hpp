#pragma once
// The persistence skeleton every stored class shares (readings, points, events, and the
// loading half for event types): Load_by_Id, Load_from_SQL, Save and Delete over one row
// of the class's table, found by its identifier column. The class supplies only what is
// its own: how a row is read (its Load_from_Recordset) and which columns a save assigns.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "morvek/object.hpp"
#include "morvek/recordset.hpp"

namespace morvek::detail {

// A stored class's table and the statements over its row; the identifier is always a
// bound parameter.
class Record_Table {
 public:
  Record_Table(std::string_view table, std::string_view key);
  const std::string& Key() const noexcept { return key_; }
  const std::string& Select_By_Id() const noexcept { return select_by_id_; }
  const std::string& Select_For_Write() const noexcept { return select_for_write_; }
  const std::string& Delete_By_Id() const noexcept { return delete_by_id_; }

 private:
  std::string key_;
  std::string select_by_id_;      // SELECT * FROM <table> WHERE <key> = ?1
  std::string select_for_write_;  // select * from <table> WHERE <key> = ?1
  std::string delete_by_id_;      // DELETE FROM <table> WHERE <key> = ?1
};

// The state of a stored object that the skeleton keeps: its identifier (-1 while it has
// no row) and its changed flag.
struct Record_State {
  Object& owner;
  std::int32_t& id;
  bool& changed;
};

using Row_Loader = std::function<void(const Object_Ref& recordset)>;

// Load_by_Id: the read pattern over the row whose identifier is `id`, handed to `load`
// (also when no row matched: the recordset is then at its end). True once it ran.
bool Load_Record_By_Id(const Record_Table& table, std::int32_t id, const Row_Loader& load);

// Load_from_SQL: the read pattern over the caller's query, run unchanged.
void Load_Record_From_SQL(const std::string& sql, const Row_Loader& load);

// Save: False, writing nothing, unless the changed flag is set. Otherwise the write
// pattern over the object's row (AddNew for an object without one) with `assign`
// setting its columns; `first`, when given, runs before it in the same joint write (an
// event saves its reading first, both rows or neither). Only a completed write gives a
// new object its identifier and clears the flag: after a failure both are as they were,
// and when an enclosing joint write (a Batch_Scope) rolls back later, they are put back
// as they were before this Save. True.
bool Save_Record(const Record_Table& table, Record_State state,
                 const std::function<void(Recordset&)>& assign,
                 const std::function<void()>& first = {});

// Delete: for an object with a row, the statement pattern deleting it (True also when no
// row had the identifier); False, touching no database, for one without. `reset` runs in
// both cases once the row is gone, not when the delete fails.
bool Delete_Record(const Record_Table& table, std::int32_t id, const std::function<void()>& reset);

}  // namespace morvek::detail
