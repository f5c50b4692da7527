/*
 * Gives hosts by-name access to a recordset's columns. Field_Of turns a column name or position
 * into a Field, which stores no value but only the recordset and the position, and asks the
 * recordset anew on each get or put. A Field therefore follows the cursor as it moves, and a put
 * starts a pending edit that still needs Update.
 */
#include "storage/recordset_fields.hpp"

#include "common/member_table.hpp"

namespace morvek::detail {

Object_Ref Field_Of(const std::shared_ptr<Recordset>& recordset, const Variant& index) {
  // Only a String variant is looked up by name, so the text "0" means a column called 0, while the
  // number 0 means the first column.
  const std::int32_t position = index.Type() == Variant_Type::String
                                    ? recordset->Column_Position(index.To_String())
                                    : index.To_Long();
  recordset->Column_Name(position);  // range check before handing out a Field
  return Object_Ref(std::make_shared<Recordset_Field>(recordset, position));
}

Variant Recordset_Fields::Invoke(std::string_view member, Invoke_Kind kind, Args& args) {
  static const auto table = [] {
    Member_Table<Recordset_Fields> t;
    t.Get("Count", 0,
          [](Recordset_Fields& f, Args&) { return Variant(f.recordset_->Column_Count()); });
    t.Method("Item", 1, [](Recordset_Fields& f, Args& a) {
      Require_Args(a, 1);
      return Variant(Field_Of(f.recordset_, a[0]));
    });
    return t;
  }();
  return table.Invoke(*this, member, kind, args);
}

Variant Recordset_Field::Invoke(std::string_view member, Invoke_Kind kind, Args& args) {
  static const auto table = [] {
    Member_Table<Recordset_Field> t;
    t.Get("Name", 0, [](Recordset_Field& f, Args&) {
      return Variant(f.recordset_->Column_Name(f.position_));
    });
    t.Get("Value", 0,
          [](Recordset_Field& f, Args&) { return f.recordset_->Field_Value_At(f.position_); });
    t.Put("Value", 1, [](Recordset_Field& f, Args& a) {
      f.recordset_->Set_Field_Value_At(f.position_, Put_Value(a));
      return Variant();
    });
    return t;
  }();
  return table.Invoke(*this, member, kind, args);
}

}  // namespace morvek::detail
