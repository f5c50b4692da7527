// Conversions by field kind and the statements of a stored class's table.

#include "storage/stored_columns.hpp"

#include <tuple>
#include <utility>

#include "morvek/xml_document.hpp"

namespace morvek::detail {

// A value already of the right type is passed through unconverted; otherwise the Variant's own
// conversion runs, and its error reaches the caller.
Variant As_Field(Field_Kind kind, Variant value) {
  // A value of the field's type already is the field's value.
  constexpr Variant_Type kType[] = {Variant_Type::Long,    Variant_Type::Integer,
                                    Variant_Type::Single,  Variant_Type::Date,
                                    Variant_Type::Boolean, Variant_Type::String};
  // kType is indexed by the enum's value, so its order must follow Field_Kind. Any has no entry
  // there and must be tested first, or the index would run past the end.
  if (kind == Field_Kind::Any || value.Type() == kType[static_cast<int>(kind)]) return value;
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
    case Field_Kind::Any:
      break;
  }
  return Variant(value.To_String());
}

namespace {

// INSERT and UPDATE of the columns `include` keeps, parameters ?1 ... in order, the key's
// parameter after them.
std::pair<std::string, std::string> Write_Statements(const Stored_Table& t,
                                                     const std::vector<bool>& include,
                                                     const std::string& returning) {
  // With columns A, B, C and B left out, this builds "INSERT INTO T (A, C) VALUES (?1, ?2)
  // RETURNING K" and "UPDATE T SET A = ?1, C = ?2 WHERE K = ?3" for key K.
  std::string names, marks, sets;
  int n = 0;
  for (std::size_t i = 0; i < t.written.size(); ++i) {
    if (!include[i]) continue;
    // The number advances only for kept columns, so parameters have no gaps and values must be
    // bound with the same columns skipped.
    const std::string mark = "?" + std::to_string(++n);
    if (n > 1) {
      names += ", ";
      marks += ", ";
      sets += ", ";
    }
    names += t.written[i];
    marks += mark;
    sets += t.written[i] + " = " + mark;
  }
  return {
      "INSERT INTO " + t.table + " (" + names + ") VALUES (" + marks + ") RETURNING " + returning,
      "UPDATE " + t.table + " SET " + sets + " WHERE " + t.key + " = ?" + std::to_string(n + 1) +
          (returning == "*" ? " RETURNING *" : "")};
}

}  // namespace

Stored_Table::Stored_Table(std::string table_name, std::string key_name,
                           std::vector<std::string> columns, std::vector<bool> optional_columns,
                           void (*missing_value)(std::string_view column))
    : table(std::move(table_name)),
      key(std::move(key_name)),
      written(std::move(columns)),
      optional(std::move(optional_columns)),
      missing(missing_value) {
  if (key.empty()) return;  // a table the library only reads by its own queries
  select_by_id = "SELECT * FROM " + table + " WHERE " + key + " = ?1";
  // Differs from select_by_id in letter case alone, which is enough for Statement_Cache, comparing
  // exact text, to hold it as a separate entry.
  select_for_write = "select * from " + table + " WHERE " + key + " = ?1";
  delete_by_id = "DELETE FROM " + table + " WHERE " + key + " = ?1";
  // Write_Statements reads table, key and written from this object, so it can run only once they
  // are set.
  std::tie(insert_returning, update_by_id) =
      Write_Statements(*this, std::vector<bool>(written.size(), true), key);
  // Cuts at the last " RETURNING ", the one just appended before the key.
  insert_plain = insert_returning.substr(0, insert_returning.rfind(" RETURNING "));
  // `optional` is read by the same index as `written`, so it needs an entry for each written
  // column.
  std::vector<bool> core(written.size());
  bool any_optional = false;
  for (std::size_t i = 0; i < written.size(); ++i) {
    core[i] = !optional[i];
    any_optional = any_optional || optional[i];
  }
  // Without optional columns both texts stay empty, which is how Has_Optional tells.
  if (any_optional) std::tie(insert_core, update_core) = Write_Statements(*this, core, "*");
}

std::optional<std::string> Xml_Child_Text(const Xml_Document& document, const std::string& element,
                                          const char* child) {
  // Element "Order" with child "Date" gives "//Order/Date".
  std::string path = "//";
  path += element;
  path += '/';
  path += child;
  return document.Select_Single_Text(path);
}

}  // namespace morvek::detail
