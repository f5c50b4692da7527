// The persistence skeleton of the stored classes, over the record-access patterns.

#include "storage/stored_record.hpp"

#include "morvek/variant.hpp"
#include "storage/record_access.hpp"

namespace morvek::detail {

Record_Table::Record_Table(std::string_view table, std::string_view key)
    : key_(key),
      select_by_id_("SELECT * FROM " + std::string(table) + " WHERE " + key_ + " = ?1"),
      select_for_write_("select * from " + std::string(table) + " WHERE " + key_ + " = ?1"),
      delete_by_id_("DELETE FROM " + std::string(table) + " WHERE " + key_ + " = ?1") {}

bool Load_Record_By_Id(const Record_Table& table, std::int32_t id, const Row_Loader& load) {
  Read_Pattern(table.Select_By_Id(), load, {Variant(id)});
  return true;
}

void Load_Record_From_SQL(const std::string& sql, const Row_Loader& load) {
  // The connection opens before the object changes, so a failed open leaves it as it was.
  Read_Pattern(sql, load);
}

bool Save_Record(const Record_Table& table, Record_State state,
                 const std::function<void(Recordset&)>& assign,
                 const std::function<void()>& first) {
  if (!state.changed) return false;
  const std::int32_t old_id = state.id;
  const bool is_new = old_id == -1;
  std::int32_t assigned_id = old_id;
  auto write = [&] {
    // A stored object whose row has vanished has no current row: the first assignment
    // fails and nothing is written.
    Write_Pattern(table.Select_For_Write(), is_new, assign,
                  [&](Recordset& rs) {
                    if (is_new) assigned_id = rs.Field_Value(table.Key()).To_Long();
                  },
                  {Variant(old_id)});
  };
  if (first) {
    Write_Together([&] {
      first();
      write();
    });
  } else {
    write();
  }
  // The owner holds the fields a rollback sets back; only while the owner lives.
  On_Rollback_Record(state.owner, state.id, state.changed, old_id);
  state.id = assigned_id;
  state.changed = false;
  return true;
}

bool Delete_Record(const Record_Table& table, std::int32_t id, const std::function<void()>& reset) {
  if (id == -1) {
    reset();
    return false;
  }
  Statement_Pattern(table.Delete_By_Id(), {Variant(id)});
  reset();
  return true;
}

}  // namespace morvek::detail
