#pragma once
// The Fields collection of a recordset and its Field objects, for hosts that read rows
// by name: rs.Fields.Item("NAME").Value. Both refer to the recordset (keeping it alive)
// and read its current row when asked.

#include <cstdint>
#include <memory>

#include "morvek/member_table.hpp"
#include "morvek/recordset.hpp"

namespace morvek::detail {

// Fields: Count, Item(name or 0-based position) -> Field.
class Recordset_Fields : public Object {
 public:
  explicit Recordset_Fields(std::shared_ptr<Recordset> recordset)
      : recordset_(std::move(recordset)) {}
  Variant Invoke(std::string_view member, Invoke_Kind kind, Args& args) override;
  const Member_List& Describe() const override;

 private:
  static const Member_Table<Recordset_Fields>& Members();
  std::shared_ptr<Recordset> recordset_;
};

// Field: Name, Value (get and put).
class Recordset_Field : public Object {
 public:
  Recordset_Field(std::shared_ptr<Recordset> recordset, std::int32_t position)
      : recordset_(std::move(recordset)), position_(position) {}
  Variant Invoke(std::string_view member, Invoke_Kind kind, Args& args) override;
  const Member_List& Describe() const override;

 private:
  static const Member_Table<Recordset_Field>& Members();
  std::shared_ptr<Recordset> recordset_;
  std::int32_t position_;
};

// The Field named by `index`: a text names a column, a number is a position from 0.
Object_Ref Field_Of(const std::shared_ptr<Recordset>& recordset, const Variant& index);

}  // namespace morvek::detail
