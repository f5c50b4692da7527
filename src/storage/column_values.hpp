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

// The values a column holds, which decides whether text written to it must be a number:
// whole numbers, reals, numbers of either kind, text, or anything. Each engine maps its
// column types onto these (SQLite by the substrings of a declared type, its affinity
// rules; PostgreSQL by the type's category).
enum class Column_Values { Integer, Real, Numeric, Text, Any };

Column_Kind Kind_Of_Declared_Type(std::string_view declared_type);
Column_Values Values_Of_Declared_Type(std::string_view declared_type);

// The value to store in a column of this kind holding these values: To_Date for date columns,
// To_Boolean for Boolean columns, text as a number for numeric columns (Type mismatch
// when it is none). Empty and Null stay Null.
Variant Value_For_Column(const Variant& value, Column_Kind kind, Column_Values values);

}  // namespace morvek::detail
