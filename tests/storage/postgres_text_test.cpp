// What the PostgreSQL engine sends for the layer's statement text and values, without a
// server: markers, LIKE patterns, and the text forms of dates both ways.

#include <gtest/gtest.h>

#include <cmath>

#include "morvek/error.hpp"
#include "storage/postgres/postgres_date_text.hpp"
#include "storage/postgres/postgres_sql.hpp"
#include "storage/postgres/postgres_values.hpp"

namespace morvek::detail {
namespace {

// Calls the PostgreSQL text functions directly with tables of inputs and compares the results, so
// no connection is needed. Statement text is rewritten before sending, timestamp text is turned
// into day serials and back, and parameter values are spelled to suit the class of their
// placeholder. The tests share no state and can run in any order. Day serials count from
// 1899-12-30 as day 0, in UTC.
TEST(Postgres_Text, MarkersBecomeNumberedParametersOnlyOutsideQuotes) {
  struct Case {
    const char* sql;
    const char* sent;
  };
  // The backslash in E'\'?1' must be honoured: taking the quote after it as the end of the string
  // would expose the ?1 and rewrite it. A ? with no digit after it is a PostgreSQL operator and
  // has to survive. ESCAPE '' is added because PostgreSQL otherwise treats a backslash in the
  // bound pattern as an escape character.
  const Case cases[] = {
      {"SELECT * FROM T WHERE A = ?1 AND B = ?12", "SELECT * FROM T WHERE A = $1 AND B = $12"},
      {"SELECT '?1', \"?1\", E'\\'?1', $$?1$$, $q$?1$q$ -- ?1\n/* ?1 /* ?1 */ */ ?2",
       "SELECT '?1', \"?1\", E'\\'?1', $$?1$$, $q$?1$q$ -- ?1\n/* ?1 /* ?1 */ */ $2"},
      {"SELECT a$1, data ? 'key', data ?| ?1 FROM t",
       "SELECT a$1, data ? 'key', data ?| $1 FROM t"},
      // A pattern that is a marker on its own has no escape character, as in SQLite.
      {"SELECT * FROM E WHERE O LIKE ?1 ORDER BY 1",
       "SELECT * FROM E WHERE O LIKE $1 ESCAPE '' ORDER BY 1"},
      {"WHERE O like ?1 AND T >= ?2", "WHERE O like $1 ESCAPE '' AND T >= $2"},
      {"WHERE (O NOT ILIKE ?1)", "WHERE (O NOT ILIKE $1 ESCAPE '')"},
      {"WHERE O LIKE ?1", "WHERE O LIKE $1 ESCAPE ''"},
      {"WHERE O LIKE ?1 /* c */ ;", "WHERE O LIKE $1 ESCAPE '' /* c */ ;"},
      // An escape of its own, or a pattern that goes on, is left as written.
      {"WHERE O LIKE ?1 ESCAPE '!'", "WHERE O LIKE $1 ESCAPE '!'"},
      {"WHERE O LIKE ?1 || '%'", "WHERE O LIKE $1 || '%'"},
      {"WHERE O LIKE 'a\\%'", "WHERE O LIKE 'a\\%'"},
      {"WHERE 'LIKE' = ?1", "WHERE 'LIKE' = $1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    const Postgres_Text text = Postgres_Statement_Text(c.sql, "test");
    EXPECT_EQ(text.sql, c.sent);
    // Fragments that start at WHERE count as statements too, so the flag does not mean that the
    // text was parsed.
    EXPECT_TRUE(text.has_statement);
  }
  EXPECT_FALSE(
      Postgres_Statement_Text(" ;; -- only a comment\n /* and another */", "test").has_statement);
  // The explicit length of 14 keeps the NUL and the five characters after it; built from the bare
  // literal, the string would end after SELECT 1 and nothing would be refused.
  EXPECT_THROW(Postgres_Statement_Text(std::string("SELECT 1\0 DROP", 14), "test"), Error);
}

TEST(Postgres_Text, TimestampTextsReadAsUtcDaySerials) {
  struct Case {
    const char* text;
    double serial;
  };
  // An offset is subtracted to reach UTC: 01:00 at -05:30 is 06:30, hence 6.5 / 24. Before day 0
  // the fraction keeps its size under the minus sign, so day -1 at 06:00 is -1.25, not -0.75. A
  // time without a date falls on day 0.
  const Case cases[] = {
      {"1899-12-30", 0.0},
      {"2001-01-01 12:00:00", 36892.5},
      {"2001-01-01 12:00:00.5", 36892.5 + 0.5 / 86400},
      {"2001-01-01T06:00:00Z", 36892.25},
      {"2001-01-01 12:00:00+02", 36892.5 - 2.0 / 24},
      {"2001-01-01 01:00:00-05:30", 36892.0 + 6.5 / 24},
      {"2001-01-01 00:30:00+01", 36891.0 + 23.5 / 24},  // the day before in UTC
      {"1899-12-29 06:00:00", -1.25},  // before day 0 the time still counts forward
      {"06:00:00", 0.25},
      {"24:00:00", 1.0},
      {"0001-01-01", -693593.0},
      {"0001-01-01 BC", -693593.0 - 366},  // 1 BC is the leap year 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<double> serial = Serial_Of_Timestamp_Text(c.text);
    // ASSERT leaves the test here, because the next line must not dereference an empty optional.
    ASSERT_TRUE(serial.has_value());
    EXPECT_DOUBLE_EQ(*serial, c.serial);
  }
  // Text that cannot be read gives an empty result, not an exception. An hour without minutes and
  // trailing words are refused as well as an impossible month.
  for (const char* bad : {"", "infinity", "2001-13-01", "2001-01-01 12", "12:00:00 junk"})
    EXPECT_FALSE(Serial_Of_Timestamp_Text(bad).has_value()) << bad;
  EXPECT_EQ(Timestamp_Text_Of_Serial(36892.5), "2001-01-01 12:00:00.000000");
  EXPECT_EQ(Timestamp_Text_Of_Serial(-1.25), "1899-12-29 06:00:00.000000");
  // This is one microsecond before midnight. Doubles near 36892 lie about 0.6 microseconds apart,
  // so the step survives the subtraction and must not be rounded up into the next day.
  EXPECT_EQ(Timestamp_Text_Of_Serial(36892.0 - 1.0 / 86400e6), "2000-12-31 23:59:59.999999");
  EXPECT_EQ(Timestamp_Text_Of_Serial(36892.0 - 1e-12), "2001-01-01 00:00:00.000000");
  EXPECT_EQ(Timestamp_Text_Of_Serial(-693593.0 - 366), "0001-01-01 00:00:00.000000 BC");
}

TEST(Postgres_Text, ParametersAreWrittenAsTheirPlaceholdersTypeReadsThem) {
  struct Case {
    Variant value;
    Pg_Value_Class to;
    const char* sent;
  };
  // The placeholder's class picks the spelling, not the value's own type alone: the same true is
  // sent as "true" or as "-1". Dates carry +00 so that the server's session time zone cannot shift
  // them. A string goes through unchanged even where an integer is wanted.
  const Case cases[] = {
      {Variant(true), Pg_Value_Class::Boolean, "true"},
      {Variant(true), Pg_Value_Class::Integer, "-1"},
      {Variant(std::int32_t{0}), Pg_Value_Class::Boolean, "false"},
      {Variant(3.0), Pg_Value_Class::Integer, "3"},
      {Variant(2.5), Pg_Value_Class::Integer, "2.5"},                 // for the server to refuse
      {Variant(35.7339f), Pg_Value_Class::Real, "35.7338981628418"},  // the float widened,
      {Variant(0.1), Pg_Value_Class::Real, "0.1"},
      {Variant(std::nan("")), Pg_Value_Class::Real, "NaN"},
      {Variant(-HUGE_VAL), Pg_Value_Class::Real, "-Infinity"},
      {Variant::Date(36892.5), Pg_Value_Class::Date_Time, "2001-01-01 12:00:00.000000+00"},
      {Variant::Date(36892.5), Pg_Value_Class::Real, "36892.5"},
      {Variant("it's"), Pg_Value_Class::Integer, "it's"},
      {Variant(std::int16_t{-7}), Pg_Value_Class::Text, "-7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sent);
    EXPECT_EQ(Pg_Parameter_Text(c.value, c.to), std::optional<std::string>(c.sent));
  }
  // Null and an unset Variant both give no text at all, which keeps them distinct from an empty
  // string.
  EXPECT_EQ(Pg_Parameter_Text(Variant::Null(), Pg_Value_Class::Text), std::nullopt);
  EXPECT_EQ(Pg_Parameter_Text(Variant(), Pg_Value_Class::Integer), std::nullopt);
}

}  // namespace
}  // namespace morvek::detail
