/*
 * Converts between PostgreSQL's text forms and Variants, including the parsing and printing of
 * dates and times as day serials. Value_Class_Of, fed by a Pg_Type, selects the branch taken by
 * both Pg_Result_Value and Pg_Parameter_Text; the column kind further shapes results only.
 * Timestamps are read by small scanners that share one position in the text and move it forward as
 * they match. Date arithmetic is done in whole microseconds and becomes a double only at the end.
 * A result that cannot be parsed is returned as its text.
 */
#include "storage/postgres_values.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "common/date_text.hpp"
#include "common/names.hpp"
#include "morvek/error.hpp"

namespace morvek::detail {
namespace {

// Type OIDs of the built-in types (fixed in every PostgreSQL release).
namespace oid {
constexpr unsigned Bool = 16, Bytea = 17, Int8 = 20, Int2 = 21, Int4 = 23, Oid = 26, Float4 = 700,
                   Float8 = 701, Date = 1082, Time = 1083, Timestamp = 1114, Timestamptz = 1184,
                   Timetz = 1266, Numeric = 1700;
}  // namespace oid

// A day has 86,400,000,000 microseconds, more than 32 bits hold, so the product has to be computed
// in 64 bits.
constexpr std::int64_t kMicros_Per_Day = std::int64_t{86400} * 1000000;

// The whole text must be one number: trailing characters, an empty text or a value outside 64 bits
// give false, and Pg_Result_Value then returns the text itself.
bool Parse_Int(std::string_view text, std::int64_t& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

// The special values are matched in PostgreSQL's spelling before the ordinary parse. A number
// outside the range of double, such as "1e400", gives false and so survives as text.
bool Parse_Double(std::string_view text, double& out) {
  if (Equal_Ignoring_Case(text, "NaN")) {
    out = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  if (Equal_Ignoring_Case(text, "Infinity") || Equal_Ignoring_Case(text, "-Infinity")) {
    out = text[0] == '-' ? -HUGE_VAL : HUGE_VAL;
    return true;
  }
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

// Reads `count` digits at `pos` (fewer when `at_least` allows), advancing `pos`.
bool Digits(std::string_view text, std::size_t& pos, std::size_t at_least, std::size_t at_most,
            std::int64_t& value) {
  // Stops at at_most even if more digits follow, leaving them to the next step. On failure pos may
  // already have moved, so a caller that only wants to look ahead passes a copy. The limit of 9
  // used for years keeps the value within an int.
  std::size_t n = 0;
  value = 0;
  while (pos < text.size() && n < at_most && text[pos] >= '0' && text[pos] <= '9') {
    value = value * 10 + (text[pos] - '0');
    ++pos;
    ++n;
  }
  return n >= at_least;
}

// Moves pos only on a match, so the same call serves for required characters and for testing
// whether an optional part follows.
bool Expect(std::string_view text, std::size_t& pos, char c) {
  if (pos < text.size() && text[pos] == c) {
    ++pos;
    return true;
  }
  return false;
}

// "HH:MM[:SS[.ffffff]]" into microseconds of the day (24:00:00 allowed).
bool Parse_Time(std::string_view text, std::size_t& pos, std::int64_t& micros) {
  std::int64_t h = 0, m = 0, s = 0;
  if (!Digits(text, pos, 2, 2, h) || !Expect(text, pos, ':') || !Digits(text, pos, 2, 2, m))
    return false;
  // Seconds are optional, but a colon commits to them: "12:30" passes and "12:30:" fails.
  if (Expect(text, pos, ':') && !Digits(text, pos, 2, 2, s)) return false;
  std::int64_t fraction = 0;
  if (Expect(text, pos, '.')) {
    // The first digit counts 100000 microseconds, so ".5" gives 500000 and ".000001" gives 1.
    // After six digits the scale reaches 0, and further digits are consumed without effect.
    std::int64_t scale = 100000;
    std::size_t digits = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
      if (scale > 0) fraction += (text[pos] - '0') * scale;
      scale /= 10;
      ++pos;
      ++digits;
    }
    if (digits == 0) return false;
  }
  // Hour 24 and second 60 are let through; "24:00:00" gives a full day of microseconds, which
  // Serial_Of_Timestamp_Text carries into the next day.
  if (h > 24 || m > 59 || s > 60) return false;
  micros = ((h * 60 + m) * 60 + s) * 1000000 + fraction;
  return true;
}

// "+HH[:MM[:SS]]", "-HH..." or "Z" into seconds east of UTC.
bool Parse_Offset(std::string_view text, std::size_t& pos, std::int64_t& seconds) {
  seconds = 0;
  if (Expect(text, pos, 'Z')) return true;
  // A missing offset is a success with 0 seconds, so a time without a zone is taken as UTC.
  if (pos >= text.size() || (text[pos] != '+' && text[pos] != '-')) return true;  // none
  const int sign = text[pos++] == '-' ? -1 : 1;
  std::int64_t h = 0, m = 0, s = 0;
  if (!Digits(text, pos, 2, 2, h)) return false;
  if (Expect(text, pos, ':') && !Digits(text, pos, 2, 2, m)) return false;
  if (Expect(text, pos, ':') && !Digits(text, pos, 2, 2, s)) return false;
  // The sign applies to the whole sum: "-03:30" gives -(3 * 60 + 30) * 60 = -12600.
  seconds = sign * ((h * 60 + m) * 60 + s);
  return true;
}

// C++ division rounds towards zero, which would put moments just before day 0 into day 0. This
// rounds down: one microsecond before day 0 gives day -1, not 0.
std::int64_t Floor_Div(std::int64_t a, std::int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

}  // namespace

// The entry's OID becomes both the lookup key and the base type, and domain is false. Types
// outside the table give nullopt, and the caller must describe them another way.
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

// A domain is classed by what it is stored as, since base holds the underlying type. Category is
// consulted only if the OID has no case.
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

// A domain's name outranks its storage: day_serial over float8 is a Date here but still Real in
// Value_Class_Of, and Pg_Result_Value joins the two by turning the parsed number into a Date.
Column_Kind Kind_Of_Pg_Type(const Pg_Type& type) {
  if (type.domain) {
    // A domain's own name says what its values mean (the schema's DAY_SERIAL holds day
    // serials as double precision); its base type says how they are stored.
    if (Equal_Ignoring_Case(type.name, "day_serial")) return Column_Kind::Date;
    const Column_Kind named = Kind_Of_Declared_Type(type.name);
    if (named != Column_Kind::Plain) return named;
  }
  if (type.category == 'B') return Column_Kind::Boolean;
  if (type.category == 'D') return Column_Kind::Date;
  return Column_Kind::Plain;
}

// Follows the value class except within two of them: Real splits into Real for float4 and float8
// and Numeric for the rest, and Text keeps Text affinity only for category 'S', so json and uuid
// become Blob.
Column_Affinity Affinity_Of_Pg_Type(const Pg_Type& type) {
  switch (Value_Class_Of(type)) {
    case Pg_Value_Class::Integer:
    case Pg_Value_Class::Boolean:
      return Column_Affinity::Integer;
    case Pg_Value_Class::Real:
      return type.base == oid::Float4 || type.base == oid::Float8 ? Column_Affinity::Real
                                                                  : Column_Affinity::Numeric;
    case Pg_Value_Class::Date_Time:
      return Column_Affinity::Numeric;
    case Pg_Value_Class::Text:
      return type.category == 'S' ? Column_Affinity::Text : Column_Affinity::Blob;
    case Pg_Value_Class::Bytes:
      break;
  }
  return Column_Affinity::Blob;
}

Variant Pg_Result_Value(std::string_view text, Pg_Value_Class value_class, Column_Kind kind) {
  // Applies the column kind to a parsed number: 2.5 becomes a Date under the Date kind, True under
  // Boolean and a Double under Plain.
  auto number = [kind](double v) {
    if (kind == Column_Kind::Date) return Variant::Date(v);
    if (kind == Column_Kind::Boolean) return Variant(v != 0.0);
    return Variant(v);
  };
  switch (value_class) {
    case Pg_Value_Class::Boolean: {
      const bool v = text == "t";
      return kind == Column_Kind::Date ? Variant::Date(v ? -1.0 : 0.0) : Variant(v);
    }
    case Pg_Value_Class::Integer: {
      std::int64_t v = 0;
      if (!Parse_Int(text, v)) break;
      // Must come before the range check, or a Date or Boolean column stored as an integer would
      // come back as a plain number.
      if (kind != Column_Kind::Plain) return number(static_cast<double>(v));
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
      // Texts with no serial, such as "infinity", are returned as strings.
      if (!serial) break;
      return kind == Column_Kind::Boolean ? Variant(*serial != 0.0) : Variant::Date(*serial);
    }
    case Pg_Value_Class::Bytes: {
      std::string bytes;
      if (text.size() >= 2 && text[0] == '\\' && text[1] == 'x') {  // hex output
        // Setting bit 0x20 folds upper-case letters to lower case, so both 'B' and 'b' give 11.
        auto nibble = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
        for (std::size_t i = 2; i + 1 < text.size(); i += 2)
          bytes += static_cast<char>(nibble(text[i]) * 16 + nibble(text[i + 1]));
        return Variant(std::move(bytes));
      }
      for (std::size_t i = 0; i < text.size(); ++i) {  // escape output
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '3') {
          bytes += static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 +
                                     (text[i + 3] - '0'));
          // Skips the three octal digits; the loop's own increment steps past the backslash.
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

// nullopt stands for NULL and differs from an empty string, which is sent as an empty text.
// Strings go out unchanged for every class.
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
      // Outside bool columns True is written as -1, so comparing with a stored -1 works.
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
      // The serial is taken as UTC, and the offset says so to the server; otherwise a timestamptz
      // would be read in the session's time zone.
      return Timestamp_Text_Of_Serial(number) + "+00";
    case Pg_Value_Class::Integer:
      // Integer columns read "2", never "2.0"; a fraction is left for the server to refuse.
      if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 9.2e18)
        whole = true;
      break;
    default:
      break;
  }
  // The bound of 9.2e18 above keeps this cast within 64 bits. Writing plain digits matters for
  // integer columns: the shortest form of 100000 is "1e+05".
  if (whole) return std::to_string(static_cast<std::int64_t>(number));
  return Shortest_Double_Text(number);
}

// The special names are the ones Parse_Double reads back. For finite values to_chars needs at most
// 24 characters, so the buffer has room.
std::string Shortest_Double_Text(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, ec == std::errc() ? end : buffer);
}

// The whole part of a serial picks the day and the size of the fraction picks the time, forward
// from midnight even before day 0. Thus 1.25 is 06:00 on day 1 and -1.25 is 06:00 on day -1.
// Serial_Of_Timestamp_Text applies the same rule in reverse.
std::string Timestamp_Text_Of_Serial(double serial) {
  double whole = std::trunc(serial);
  std::int64_t micros =
      std::llround(std::fabs(serial - whole) * static_cast<double>(kMicros_Per_Day));
  long day = static_cast<long>(whole);
  // A fraction within half a microsecond of 1 rounds to a full day; without this carry the text
  // would show hour 24.
  if (micros >= kMicros_Per_Day) {  // rounded up to the next midnight
    micros -= kMicros_Per_Day;
    ++day;
  }
  int year = 0, month = 0, date = 0;
  Civil_From_Day_Number(day, year, month, date);
  // Years are counted with a year 0, which is 1 BC in PostgreSQL's text; year -43 prints as 0044
  // with " BC" at the end.
  const bool bc = year < 1;
  const std::int64_t seconds = micros / 1000000;
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%06lld%s", bc ? 1 - year : year,
                month, date, static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                static_cast<int>(seconds % 60), static_cast<long long>(micros % 1000000),
                bc ? " BC" : "");
  return text;
}

// Accepts a date, a time or both, with an optional offset and " BC", and returns nullopt for
// anything else. A time alone belongs to day 0, so "06:00:00" gives 0.25.
std::optional<double> Serial_Of_Timestamp_Text(std::string_view text) {
  std::size_t pos = 0;
  std::int64_t day = 0;
  bool has_date = false;
  std::int64_t year = 0, month = 0, date = 0;
  {
    // Looks ahead with its own position: four or more digits and a hyphen mean a date, while a
    // time has a colon after two digits. The real pos stays at the start.
    std::size_t probe = 0;
    std::int64_t ignored = 0;
    has_date = Digits(text, probe, 4, 9, ignored) && probe < text.size() && text[probe] == '-';
  }
  if (has_date) {
    if (!Digits(text, pos, 4, 9, year) || !Expect(text, pos, '-') ||
        !Digits(text, pos, 2, 2, month) || !Expect(text, pos, '-') ||
        !Digits(text, pos, 2, 2, date) || month < 1 || month > 12 || date < 1 || date > 31)
      return std::nullopt;
  }
  std::int64_t micros = 0, offset = 0;
  // The digit after the separator is required because "0044-03-15 BC" also has a space after the
  // date; that space must be left for the " BC" test.
  const bool has_time =
      !has_date || (pos < text.size() && (text[pos] == ' ' || text[pos] == 'T') &&
                    pos + 1 < text.size() && text[pos + 1] >= '0' && text[pos + 1] <= '9');
  if (has_time) {
    if (has_date) ++pos;
    if (!Parse_Time(text, pos, micros) || !Parse_Offset(text, pos, offset)) return std::nullopt;
  }
  bool bc = false;
  if (text.substr(pos) == " BC") {
    bc = true;
    pos = text.size();
  }
  // Whatever is still unread makes the whole text invalid, so a partly understood value is not
  // returned.
  if (pos != text.size()) return std::nullopt;
  if (has_date) {
    // There is no year 0 in the text: 1 BC becomes 0 and 44 BC becomes -43, the numbering that
    // Timestamp_Text_Of_Serial undoes.
    const std::int64_t astronomical = bc ? 1 - year : year;
    if (astronomical < -4800 || astronomical > 300000) return std::nullopt;
    day =
        Day_Number(static_cast<int>(astronomical), static_cast<int>(month), static_cast<int>(date));
  }
  // The offset says how far east of UTC the time is: UTC is the time less the offset.
  const std::int64_t total = day * kMicros_Per_Day + micros - offset * 1000000;
  // The offset can move the moment into another day, so the day is computed again. "01:00:00+02"
  // is one hour before day 0: day -1 with a fraction of 23/24, returned as about -1.9583.
  day = Floor_Div(total, kMicros_Per_Day);
  const double fraction =
      static_cast<double>(total - day * kMicros_Per_Day) / static_cast<double>(kMicros_Per_Day);
  // Before day 0 the whole part counts days back and the fraction still runs forward.
  return day < 0 ? static_cast<double>(day) - fraction : static_cast<double>(day) + fraction;
}

}  // namespace morvek::detail
