#include "storage/column_values.hpp"

#include <sqlite3.h>

#include <cstdint>
#include <limits>
#include <string>

#include "morvek/error.hpp"

namespace morvek::detail {
namespace {

// Upper-case type name without a size suffix ("VARCHAR(50)" -> "VARCHAR"), trimmed.
std::string Base_Type_Name(std::string_view declared) {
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

Column_Affinity Affinity_Of_Declared_Type(std::string_view declared_type) {
  const std::string name = Base_Type_Name(declared_type);
  if (Contains(name, "INT")) return Column_Affinity::Integer;
  if (Contains(name, "CHAR") || Contains(name, "CLOB") || Contains(name, "TEXT"))
    return Column_Affinity::Text;
  if (name.empty() || Contains(name, "BLOB")) return Column_Affinity::Blob;
  if (Contains(name, "REAL") || Contains(name, "FLOA") || Contains(name, "DOUB"))
    return Column_Affinity::Real;
  return Column_Affinity::Numeric;
}

Variant Read_Column(sqlite3_stmt* stmt, int index, Column_Kind kind) {
  switch (sqlite3_column_type(stmt, index)) {
    case SQLITE_NULL:
      return Variant::Null();
    case SQLITE_INTEGER: {
      const sqlite3_int64 v = sqlite3_column_int64(stmt, index);
      if (kind == Column_Kind::Date) return Variant::Date(static_cast<double>(v));
      if (kind == Column_Kind::Boolean) return Variant(v != 0);
      if (v >= std::numeric_limits<std::int32_t>::min() &&
          v <= std::numeric_limits<std::int32_t>::max())
        return Variant(static_cast<std::int32_t>(v));
      return Variant(static_cast<double>(v));
    }
    case SQLITE_FLOAT: {
      const double v = sqlite3_column_double(stmt, index);
      if (kind == Column_Kind::Date) return Variant::Date(v);
      if (kind == Column_Kind::Boolean) return Variant(v != 0.0);
      return Variant(v);
    }
    default: {  // TEXT and BLOB: the bytes as they are
      const void* bytes = sqlite3_column_type(stmt, index) == SQLITE_TEXT
                              ? static_cast<const void*>(sqlite3_column_text(stmt, index))
                              : sqlite3_column_blob(stmt, index);
      const int size = sqlite3_column_bytes(stmt, index);
      if (bytes == nullptr) return Variant(std::string());
      return Variant(std::string(static_cast<const char*>(bytes), static_cast<std::size_t>(size)));
    }
  }
}

void Bind_Variant(sqlite3_stmt* stmt, int index, const Variant& value) {
  int rc = SQLITE_OK;
  switch (value.Type()) {
    case Variant_Type::Empty:
    case Variant_Type::Null:
      rc = sqlite3_bind_null(stmt, index);
      break;
    case Variant_Type::Integer:
    case Variant_Type::Long:
      rc = sqlite3_bind_int64(stmt, index, value.To_Long());
      break;
    case Variant_Type::Boolean:
      rc = sqlite3_bind_int64(stmt, index, value.To_Boolean() ? -1 : 0);
      break;
    case Variant_Type::Single:
    case Variant_Type::Double:
    case Variant_Type::Date:
      rc = sqlite3_bind_double(stmt, index, value.To_Double());
      break;
    case Variant_Type::String: {
      const std::string text = value.To_String();
      rc =
          sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      break;
    }
    default:
      Raise(error_number::Type_Mismatch);
  }
  if (rc != SQLITE_OK) Raise(error_number::Invalid_Procedure_Call);
}

Variant Value_For_Column(const Variant& value, Column_Kind kind, Column_Affinity affinity) {
  if (value.Is_Empty() || value.Is_Null()) return Variant::Null();
  switch (kind) {
    case Column_Kind::Date:
      return Variant::Date(value.To_Date());
    case Column_Kind::Boolean:
      return Variant(value.To_Boolean());
    case Column_Kind::Plain:
      break;
  }
  const bool numeric = affinity == Column_Affinity::Integer || affinity == Column_Affinity::Real ||
                       affinity == Column_Affinity::Numeric;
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
