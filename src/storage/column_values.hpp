#pragma once
// Conversions between SQLite values and variants, by the value's storage class and the
// column's declared type (the mapping is documented in morvek/recordset.hpp).

#include <string_view>

#include "morvek/variant.hpp"

struct sqlite3_stmt;

namespace morvek::detail {

// How a column's values are seen, from its declared type.
enum class Column_Kind {
  Plain,    // by storage class
  Date,     // DATETIME, DATE, TIMESTAMP, TIME
  Boolean,  // BOOLEAN, BOOL, BIT
};

// SQLite's type affinity of a declared type (its own rules, by substrings).
enum class Column_Affinity { Integer, Real, Numeric, Text, Blob };

Column_Kind Kind_Of_Declared_Type(std::string_view declared_type);
Column_Affinity Affinity_Of_Declared_Type(std::string_view declared_type);

// Column `index` of the current result row of `stmt`.
Variant Read_Column(sqlite3_stmt* stmt, int index, Column_Kind kind);

// Binds `value` to parameter `index` (from 1). Booleans bind as -1/0, Dates as REAL
// serials, Empty and Null as NULL. Objects, arrays and error values raise Type mismatch.
void Bind_Variant(sqlite3_stmt* stmt, int index, const Variant& value);

// The value to store in a column of this kind and affinity: To_Date for date columns,
// To_Boolean for Boolean columns, text as a number for numeric columns (Type mismatch
// when it is none). Empty and Null stay Null.
Variant Value_For_Column(const Variant& value, Column_Kind kind, Column_Affinity affinity);

}  // namespace morvek::detail
