#pragma once
// How a column's declared type decides the variants read from it and the values written to
// it (the mapping is documented in morvek/recordset.hpp).

#include <string_view>

#include "morvek/variant.hpp"

namespace morvek::detail {

// How a column's values are seen, from its declared type.
enum class Column_Kind {
  Plain,    // by storage class
  Date,     // DATETIME, DATE, TIMESTAMP, TIME
  Boolean,  // BOOLEAN, BOOL, BIT
};

// The type affinity of a declared type, by SQLite's rules (substrings of the name); it
// decides whether text written to the column must be a number. Another engine maps its
// column types onto these (an integer type to Integer, a text type to Text, ...).
enum class Column_Affinity { Integer, Real, Numeric, Text, Blob };

Column_Kind Kind_Of_Declared_Type(std::string_view declared_type);
Column_Affinity Affinity_Of_Declared_Type(std::string_view declared_type);

// The value to store in a column of this kind and affinity: To_Date for date columns,
// To_Boolean for Boolean columns, text as a number for numeric columns (Type mismatch
// when it is none). Empty and Null stay Null.
Variant Value_For_Column(const Variant& value, Column_Kind kind, Column_Affinity affinity);

}  // namespace morvek::detail
