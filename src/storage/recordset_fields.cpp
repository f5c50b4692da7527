/*
 * Gives access to a recordset's columns by member name through two small objects that hold no row
 * data of their own. Field_Of turns a name or number into a checked column position and creates
 * the Field, and the member tables route Name and Value to the recordset's own methods. A Field
 * therefore follows the recordset: after MoveNext the same object gives the next row's value.
 */
#include "storage/recordset_fields.hpp"

#include "common/member_table.hpp"

namespace morvek::detail {

Object_Ref Field_Of(const std::shared_ptr<Recordset>& recordset, const Variant& index) {
  // A text of digits is still a name: "2" looks for a column called 2, while the number 2 takes
  // the third column.
  const std::int32_t position = index.Type() == Variant_Type::String
                                    ? recordset->Column_Position(index.To_String())
                                    : index.To_Long();
  recordset->Column_Name(position);  // range check before handing out a Field
  return Object_Ref(std::make_shared<Recordset_Field>(recordset, position));
}

const Member_Table<Recordset_Fields>& Recordset_Fields::Members() {
  using F = Recordset_Fields;
  // Built once, on the first call, and shared by all collections; the entries therefore get the
  // object as an argument.
  static const auto table = [] {
    Member_Table<F> t;
    t.Property(
        "Count", [](const F& f) { return f.recordset_->Column_Count(); }, "The number of columns");
    t.Method(
        "Item", [](F& f, const Variant& index) { return Field_Of(f.recordset_, index); },
        {{"Index", "Variant"}},
        "The Field of a column by name (letter case ignored) or position from 0 (3265 for "
        "none)");
    return t;
  }();
  return table;
}

Variant Recordset_Fields::Invoke(std::string_view member, Invoke_Kind kind, Args& args) {
  return Members().Invoke(*this, member, kind, args);
}

const Member_List& Recordset_Fields::Describe() const { return Members().Describe(); }

const Member_Table<Recordset_Field>& Recordset_Field::Members() {
  using F = Recordset_Field;
  static const auto table = [] {
    Member_Table<F> t;
    t.Property(
        "Name", [](const F& f) { return f.recordset_->Column_Name(f.position_); },
        "The column's name");
    t.Property(
        "Value", [](const F& f) { return f.recordset_->Field_Value_At(f.position_); },
        [](F& f, const Variant& value) { f.recordset_->Set_Field_Value_At(f.position_, value); },
        "The current row's value (3021 without a current row); a new value is written by "
        "Update");
    return t;
  }();
  return table;
}

Variant Recordset_Field::Invoke(std::string_view member, Invoke_Kind kind, Args& args) {
  return Members().Invoke(*this, member, kind, args);
}

const Member_List& Recordset_Field::Describe() const { return Members().Describe(); }

}  // namespace morvek::detail
