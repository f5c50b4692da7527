/*
 * Converts between PostgreSQL's text forms and Variants, and works out from a column's type how
 * that conversion goes. A type OID leads to a Pg_Type, from which Value_Class_Of picks the way its
 * text is parsed and written, while Kind_Of_Pg_Type and Values_Of_Pg_Type say how the column is
 * seen. Pg_Result_Value reads with class and kind together; Pg_Parameter_Text writes with the
 * class alone. Result text that does not parse as its class comes back as a string instead of
 * raising. The functions keep no state between calls.
 */
#include "storage/postgres/postgres_values.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "common/names.hpp"
#include "morvek/error.hpp"
#include "storage/postgres/postgres_date_text.hpp"

namespace morvek::detail {
namespace {

// Type OIDs of the built-in types (fixed in every PostgreSQL release).
namespace oid {
// These serve as case labels in Value_Class_Of, so they must stay compile-time constants. A type
// without an entry here, such as uuid, gets its class from its category.
constexpr unsigned Bool = 16, Bytea = 17, Int8 = 20, Int2 = 21, Int4 = 23, Oid = 26, Float4 = 700,
                   Float8 = 701, Date = 1082, Time = 1083, Timestamp = 1114, Timestamptz = 1184,
                   Timetz = 1266, Numeric = 1700;
}  // namespace oid

// Succeeds only if the number takes up the whole text: "12" passes, while "12a", an empty text and
// a value beyond 64 bits fail. The caller then keeps the text as it came.
bool Parse_Int(std::string_view text, std::int64_t& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

bool Parse_Double(std::string_view text, double& out) {
  if (Equal_Ignoring_Case(text, "NaN")) {
    out = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  if (Equal_Ignoring_Case(text, "Infinity") || Equal_Ignoring_Case(text, "-Infinity")) {
    // The match above proves the text is not empty, so its first character can be read to find the
    // sign.
    out = text[0] == '-' ? -HUGE_VAL : HUGE_VAL;
    return true;
  }
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

}  // namespace

// A linear search of the table. The result is its own base type and not a domain; a domain's
// Pg_Type has to be built by the caller, with the OID of the underlying type in base.
std::optional<Pg_Type> Builtin_Pg_Type(unsigned type) {
  struct Entry {
    unsigned oid;
    const char* name;
    char category;
  };
  static constexpr Entry kBuiltins[] = {
      {16, "bool", 'B'},          {17, "bytea", 'U'},      {18, "char", 'Z'},
      {19, "name", 'S'},          {20, "int8", 'N'},       {21, "int2", 'N'},
      {23, "int4", 'N'},          {25, "text", 'S'},       {26, "oid", 'N'},
      {114, "json", 'U'},         {700, "float4", 'N'},    {701, "float8", 'N'},
      {705, "unknown", 'X'},      {1042, "bpchar", 'S'},   {1043, "varchar", 'S'},
      {1082, "date", 'D'},        {1083, "time", 'D'},     {1114, "timestamp", 'D'},
      {1184, "timestamptz", 'D'}, {1186, "interval", 'T'}, {1266, "timetz", 'D'},
      {1700, "numeric", 'N'},     {2950, "uuid", 'U'},     {3802, "jsonb", 'U'},
  };
  for (const Entry& e : kBuiltins)
    if (e.oid == type) return Pg_Type{e.name, e.oid, e.category, false};
  return std::nullopt;
}

// The base OID decides first, so a domain over int4 (base 23) is an Integer whatever its name. The
// category is only a fallback for types without a case of their own.
Pg_Value_Class Value_Class_Of(const Pg_Type& type) {
  switch (type.base) {
    case oid::Bool:
      return Pg_Value_Class::Boolean;
    case oid::Int2:
    case oid::Int4:
    case oid::Int8:
    case oid::Oid:
      return Pg_Value_Class::Integer;
    case oid::Float4:
    case oid::Float8:
    case oid::Numeric:
      return Pg_Value_Class::Real;
    case oid::Date:
    case oid::Time:
    case oid::Timetz:
    case oid::Timestamp:
    case oid::Timestamptz:
      return Pg_Value_Class::Date_Time;
    case oid::Bytea:
      return Pg_Value_Class::Bytes;
    default:
      break;
  }
  // A numeric type without a case above is read as Real, the widest numeric class here. Interval
  // ('T'), json and uuid ('U') end up as Text.
  switch (type.category) {
    case 'B':
      return Pg_Value_Class::Boolean;
    case 'N':
      return Pg_Value_Class::Real;
    case 'D':
      return Pg_Value_Class::Date_Time;
    default:
      return Pg_Value_Class::Text;
  }
}

Column_Kind Kind_Of_Pg_Type(const Pg_Type& type) {
  if (type.domain) {
    // A domain's own name says what its values mean (the schema's DAY_SERIAL holds day
    // serials as double precision); its base type says how they are stored.
    if (Equal_Ignoring_Case(type.name, "day_serial")) return Column_Kind::Date;
    // A name that says nothing (Plain) must not end the search: a domain over timestamp still
    // becomes a Date through its category below.
    const Column_Kind named = Kind_Of_Declared_Type(type.name);
    if (named != Column_Kind::Plain) return named;
  }
  if (type.category == 'B') return Column_Kind::Boolean;
  if (type.category == 'D') return Column_Kind::Date;
  return Column_Kind::Plain;
}

Column_Values Values_Of_Pg_Type(const Pg_Type& type) {
  switch (Value_Class_Of(type)) {
    case Pg_Value_Class::Integer:
    case Pg_Value_Class::Boolean:
      return Column_Values::Integer;
    case Pg_Value_Class::Real:
      // Only the two binary floating-point types count as Real. Numeric, and category 'N' types
      // without a case of their own, are Numeric although their results are also read as Double.
      return type.base == oid::Float4 || type.base == oid::Float8 ? Column_Values::Real
                                                                  : Column_Values::Numeric;
    case Pg_Value_Class::Date_Time:
      return Column_Values::Numeric;
    case Pg_Value_Class::Text:
      // Only string types (category 'S') promise text; json, uuid and interval travel as text but
      // are reported as Any.
      return type.category == 'S' ? Column_Values::Text : Column_Values::Any;
    case Pg_Value_Class::Bytes:
      break;
  }
  return Column_Values::Any;
}

// A break out of the switch leads to the last return, which hands back the text unchanged. That is
// how a value too large for a double or a date that cannot be expressed as a serial still reaches
// the caller.
Variant Pg_Result_Value(std::string_view text, Pg_Value_Class value_class, Column_Kind kind) {
  auto number = [kind](double v) {
    if (kind == Column_Kind::Date) return Variant::Date(v);
    if (kind == Column_Kind::Boolean) return Variant(v != 0.0);
    return Variant(v);
  };
  switch (value_class) {
    case Pg_Value_Class::Boolean: {
      const bool v = text == "t";
      // True is -1 as a number, the same value Pg_Parameter_Text writes for it, so a true read as
      // a Date is day -1.
      return kind == Column_Kind::Date ? Variant::Date(v ? -1.0 : 0.0) : Variant(v);
    }
    case Pg_Value_Class::Integer: {
      std::int64_t v = 0;
      if (!Parse_Int(text, v)) break;
      if (kind != Column_Kind::Plain) return number(static_cast<double>(v));
      // Values that fit 32 bits stay integers: 2147483647 gives a Long, 2147483648 a Double.
      if (v >= std::numeric_limits<std::int32_t>::min() &&
          v <= std::numeric_limits<std::int32_t>::max())
        return Variant(static_cast<std::int32_t>(v));
      return Variant(static_cast<double>(v));
    }
    case Pg_Value_Class::Real: {
      double v = 0;
      if (!Parse_Double(text, v)) break;
      return number(v);
    }
    case Pg_Value_Class::Date_Time: {
      const std::optional<double> serial = Serial_Of_Timestamp_Text(text);
      if (!serial) break;
      return kind == Column_Kind::Boolean ? Variant(*serial != 0.0) : Variant::Date(*serial);
    }
    case Pg_Value_Class::Bytes: {
      std::string bytes;
      // Hex must be tested first. The escape form doubles a literal backslash, so it cannot begin
      // with a backslash followed by x.
      if (text.size() >= 2 && text[0] == '\\' && text[1] == 'x') {  // hex output
        auto nibble = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
        for (std::size_t i = 2; i + 1 < text.size(); i += 2)
          bytes += static_cast<char>(nibble(text[i]) * 16 + nibble(text[i + 1]));
        return Variant(std::move(bytes));
      }
      for (std::size_t i = 0; i < text.size(); ++i) {  // escape output
        // A byte is written as three octal digits, the first at most 3 because 377 octal is 255.
        // For example, \101 gives 64 + 0 + 1 = 65, the letter A.
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '3') {
          bytes += static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 +
                                     (text[i + 3] - '0'));
          i += 3;
        } else if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
          bytes += '\\';
          ++i;
        } else {
          bytes += text[i];
        }
      }
      return Variant(std::move(bytes));
    }
    case Pg_Value_Class::Text:
      break;
  }
  return Variant(std::string(text));
}

// The first switch reduces the variant to a number, or returns at once for nulls and strings; the
// second shapes that number for the placeholder's class. Strings pass through for every class,
// leaving their parsing to the server.
std::optional<std::string> Pg_Parameter_Text(const Variant& value, Pg_Value_Class value_class) {
  bool whole = false;  // an integer variant: its exact decimal form
  double number = 0;
  switch (value.Type()) {
    case Variant_Type::Empty:
    case Variant_Type::Null:
      return std::nullopt;
    case Variant_Type::String:
      return value.To_String();
    case Variant_Type::Boolean:
      if (value_class == Pg_Value_Class::Boolean) return value.To_Boolean() ? "true" : "false";
      whole = true;
      number = value.To_Boolean() ? -1.0 : 0.0;
      break;
    case Variant_Type::Integer:
    case Variant_Type::Long:
      whole = true;
      number = value.To_Double();
      break;
    case Variant_Type::Single:
    case Variant_Type::Double:
    case Variant_Type::Date:
      number = value.To_Double();
      break;
    default:
      Raise(error_number::Type_Mismatch);
  }
  switch (value_class) {
    case Pg_Value_Class::Boolean:
      return number != 0.0 ? "true" : "false";
    case Pg_Value_Class::Date_Time:
      if (!std::isfinite(number)) return Shortest_Double_Text(number);  // refused by the server
      // The explicit offset keeps the server from reading the time in the session's own time zone.
      return Timestamp_Text_Of_Serial(number) + "+00";
    case Pg_Value_Class::Integer:
      // Integer columns read "2", never "2.0"; a fraction is left for the server to refuse.
      if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 9.2e18)
        whole = true;
      break;
    default:
      break;
  }
  // Without this path the shortest form could use an exponent: 100000 would become "1e+05", which
  // integer input does not accept.
  if (whole) return std::to_string(static_cast<std::int64_t>(number));
  return Shortest_Double_Text(number);
}

std::string Shortest_Double_Text(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  // to_chars writes no terminating NUL, so the length comes from end.
  return std::string(buffer, ec == std::errc() ? end : buffer);
}

}  // namespace morvek::detail
