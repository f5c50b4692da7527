/*
 * Sorts a column's declared type text in two ways and turns a variant into what such a column
 * stores. Both classifiers start from the same trimmed, upper-case name, but Kind_Of_Declared_Type
 * wants the whole name to match while Values_Of_Declared_Type searches for substrings, the first
 * hit winning. Value_For_Column takes both answers: the kind decides first, and the values count
 * only for a Plain column.
 */
#include "storage/column_values.hpp"

#include <cstdint>
#include <string>

#include "morvek/error.hpp"

namespace morvek::detail {
namespace {

// Upper-case type name without a size suffix ("VARCHAR(50)" -> "VARCHAR"), trimmed.
std::string Base_Type_Name(std::string_view declared) {
  // Cut before trimming, so the blank in "VARCHAR (50)" goes too.
  const auto paren = declared.find('(');
  if (paren != std::string_view::npos) declared = declared.substr(0, paren);
  while (!declared.empty() && (declared.front() == ' ' || declared.front() == '\t'))
    declared.remove_prefix(1);
  while (!declared.empty() && (declared.back() == ' ' || declared.back() == '\t'))
    declared.remove_suffix(1);
  std::string out(declared);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

bool Contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

}  // namespace

Column_Kind Kind_Of_Declared_Type(std::string_view declared_type) {
  const std::string name = Base_Type_Name(declared_type);
  if (name == "DATETIME" || name == "DATE" || name == "TIMESTAMP" || name == "TIME")
    return Column_Kind::Date;
  if (name == "BOOLEAN" || name == "BOOL" || name == "BIT") return Column_Kind::Boolean;
  return Column_Kind::Plain;
}

Column_Values Values_Of_Declared_Type(std::string_view declared_type) {
  const std::string name = Base_Type_Name(declared_type);
  // The order of the tests decides names that match twice: "CHARINT" is Integer, not Text. A name
  // that matches none, such as "DATETIME", ends as Numeric.
  if (Contains(name, "INT")) return Column_Values::Integer;
  if (Contains(name, "CHAR") || Contains(name, "CLOB") || Contains(name, "TEXT"))
    return Column_Values::Text;
  if (name.empty() || Contains(name, "BLOB")) return Column_Values::Any;
  if (Contains(name, "REAL") || Contains(name, "FLOA") || Contains(name, "DOUB"))
    return Column_Values::Real;
  return Column_Values::Numeric;
}

Variant Value_For_Column(const Variant& value, Column_Kind kind, Column_Values values) {
  // Tested before the kind, so a missing value never reaches To_Date or To_Boolean.
  if (value.Is_Empty() || value.Is_Null()) return Variant::Null();
  switch (kind) {
    case Column_Kind::Date:
      return Variant::Date(value.To_Date());
    case Column_Kind::Boolean:
      return Variant(value.To_Boolean());
    case Column_Kind::Plain:
      break;
  }
  const bool numeric = values == Column_Values::Integer || values == Column_Values::Real ||
                       values == Column_Values::Numeric;
  // The number is a Double even for an Integer column: "12" becomes 12.0.
  if (numeric && value.Type() == Variant_Type::String) return Variant(value.To_Double());
  switch (value.Type()) {
    case Variant_Type::Object:
    case Variant_Type::Array:
    case Variant_Type::Error:
      Raise(error_number::Type_Mismatch);
    default:
      return value;
  }
}

}  // namespace morvek::detail
