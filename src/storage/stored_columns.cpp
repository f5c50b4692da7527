// Conversions by field kind and the statements of a stored class's table.

#include "storage/stored_columns.hpp"

#include "morvek/xml_document.hpp"

namespace morvek::detail {

Variant As_Field(Field_Kind kind, Variant value) {
  // A value of the field's type already is the field's value.
  constexpr Variant_Type kType[] = {Variant_Type::Long,    Variant_Type::Integer,
                                    Variant_Type::Single,  Variant_Type::Date,
                                    Variant_Type::Boolean, Variant_Type::String};
  if (value.Type() == kType[static_cast<int>(kind)]) return value;
  switch (kind) {
    case Field_Kind::Long:
      return Variant(value.To_Long());
    case Field_Kind::Integer:
      return Variant(value.To_Integer());
    case Field_Kind::Single:
      return Variant(value.To_Single());
    case Field_Kind::Date:
      return Variant::Date(value.To_Date());
    case Field_Kind::Boolean:
      return Variant(value.To_Boolean());
    case Field_Kind::Text:
      break;
  }
  return Variant(value.To_String());
}

Stored_Table::Stored_Table(std::string table_name, std::string key_name,
                           std::vector<std::string> columns, std::vector<std::string> spelled)
    : table(std::move(table_name)),
      key(std::move(key_name)),
      written(std::move(columns)),
      written_as(std::move(spelled)) {
  if (key.empty()) return;  // a table the library only reads by its own queries
  select_by_id = "SELECT * FROM " + table + " WHERE " + key + " = ?1";
  select_for_write = "select * from " + table + " WHERE " + key + " = ?1";
  delete_by_id = "DELETE FROM " + table + " WHERE " + key + " = ?1";
  std::string names, marks, sets;
  for (std::size_t i = 0; i < written.size(); ++i) {
    const std::string mark = "?" + std::to_string(i + 1);
    if (i > 0) {
      names += ", ";
      marks += ", ";
      sets += ", ";
    }
    names += written[i];
    marks += mark;
    sets += written[i] + " = " + mark;
  }
  insert_returning =
      "INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ") RETURNING " + key;
  update_by_id = "UPDATE " + table + " SET " + sets + " WHERE " + key + " = ?" +
                 std::to_string(written.size() + 1);
}

std::optional<std::string> Xml_Child_Text(const Xml_Document& document, const std::string& element,
                                          const char* child) {
  std::string path = "//";
  path += element;
  path += '/';
  path += child;
  return document.Select_Single_Text(path);
}

}  // namespace morvek::detail
