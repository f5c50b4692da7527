#pragma once
// Values between the layer's variants and PostgreSQL's text forms: how a column type is
// seen (its kind and the values it holds, as for SQLite's declared types), reading a result value
// and writing a parameter.

#include <optional>
#include <string>
#include <string_view>

#include "morvek/variant.hpp"
#include "storage/column_values.hpp"

namespace morvek::detail {

// How values of a PostgreSQL type are read and written.
enum class Pg_Value_Class {
  Boolean,    // bool
  Integer,    // int2, int4, int8, oid
  Real,       // float4, float8, numeric (read as Double)
  Date_Time,  // date, time, timetz, timestamp, timestamptz
  Bytes,      // bytea
  Text,       // everything else, as its text form
};

// What the engine knows of one type: its name, its base type (itself unless a domain)
// and its catalog category (pg_type.typcategory).
struct Pg_Type {
  std::string name;
  unsigned base = 0;
  char category = 'X';
  bool domain = false;
};

// The built-in types the engine knows without asking the server; nullopt for others.
std::optional<Pg_Type> Builtin_Pg_Type(unsigned oid);

// The class of values of `type` (of its base type for a domain).
Pg_Value_Class Value_Class_Of(const Pg_Type& type);
// The column kind of a column declared as `type`: Date for the library's DAY_SERIAL
// domain and the date and time types, Boolean for bool, Plain otherwise.
Column_Kind Kind_Of_Pg_Type(const Pg_Type& type);
// The values a column of `type` holds, for the layer's value conversion.
Column_Values Values_Of_Pg_Type(const Pg_Type& type);

// The variant of a result value in text form (not NULL), read as `kind`: numbers as
// Long (Double beyond 32 bits) or Double, bool as Boolean, the date and time types as
// Date day serials, bytea as its bytes, anything else as text. A Date or Boolean kind
// over a number gives a Date or a Boolean, as SQLite's declared types do.
Variant Pg_Result_Value(std::string_view text, Pg_Value_Class value_class, Column_Kind kind);

// A parameter for a placeholder of class `value_class`: nullopt for NULL (Empty, Null),
// else the text (bytes for Bytes) the server reads as that type. Booleans are true/false
// for bool and -1/0 elsewhere; dates are timestamps in UTC for the date and time types and
// day serials elsewhere. Objects, arrays and error values raise Type mismatch.
std::optional<std::string> Pg_Parameter_Text(const Variant& value, Pg_Value_Class value_class);

// The shortest text that reads back as exactly `value` ("1.5", "36892.524", "NaN").
std::string Shortest_Double_Text(double value);

}  // namespace morvek::detail
