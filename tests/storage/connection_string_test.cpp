// The connection string grammar: pairs, case, blanks, quoting, and errors that never
// repeat the text (it may hold a password).

#include "storage/connection_string.hpp"

#include <gtest/gtest.h>

#include "morvek/error.hpp"

namespace morvek::detail {
namespace {

// A connection string and what it should parse to; an empty expected field covers both a missing
// key and an empty value.
struct Parse_Case {
  const char* text;
  const char* provider;
  const char* data_source;
};

TEST(Connection_String, ParsesKeysValuesQuotesAndBlanks) {
  const Parse_Case cases[] = {
      {"", "", ""},
      {"Data Source=/a/b.db", "", "/a/b.db"},
      {"  data SOURCE  =  /a/b.db  ;", "", "/a/b.db"},
      {"Provider=Microsoft.Jet.OLEDB.4.0;Password=;Data Source=/x/Morvek.mdb;Persist Security "
       "Info=True",
       "Microsoft.Jet.OLEDB.4.0", "/x/Morvek.mdb"},
      {"Data Source=\"/a;b/c.db\";Provider=SQLite", "SQLite", "/a;b/c.db"},
      {"Data Source='it''s.db'", "", "it's.db"},
      {"Data Source=\"say \"\"hi\"\".db\"  ;", "", "say \"hi\".db"},
      {"Data Source=\" padded \"", "", " padded "},
      {"Data Source=a=b.db", "", "a=b.db"},  // "=" inside a value is part of it
      {"Data Source=a.db;Data Source=b.db", "", "b.db"},
      {";;Data Source=a.db;;", "", "a.db"},
      {"User ID=admin;Data Source=a.db", "", "a.db"},
  };
  for (const Parse_Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Connection_Settings s = Parse_Connection_String(c.text);
    EXPECT_EQ(s.provider, c.provider);
    EXPECT_EQ(s.data_source, c.data_source);
  }
}

TEST(Connection_String, MalformedTextFailsWithoutRepeatingIt) {
  // The three faults are a quote left open, text after a closing quote, and a key without "=". The
  // password comes first, so it has already been read when the fault is met.
  const char* cases[] = {
      "Password=hunter2;Data Source=\"open",
      "Password=hunter2;Data Source=\"a.db\" trailing",
      "Password=hunter2;Data Source",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    try {
      Parse_Connection_String(text);
      // Non-fatal, so the remaining texts are still tried.
      ADD_FAILURE() << "accepted";
    } catch (const Error& e) {
      EXPECT_EQ(e.Number(), error_number::Database);
      EXPECT_EQ(e.Source(), "Morvek.Connection");
      EXPECT_NE(e.Description().find("malformed"), std::string::npos) << e.Description();
      EXPECT_EQ(e.Description().find("hunter2"), std::string::npos) << e.Description();
    }
  }
}

TEST(Connection_String, SupportedProviders) {
  // An empty name passes because a string may leave the provider out.
  EXPECT_TRUE(Is_Supported_Provider(""));
  EXPECT_TRUE(Is_Supported_Provider("Microsoft.Jet.OLEDB.4.0"));
  // Case and outer blanks do not count in the comparison.
  EXPECT_TRUE(Is_Supported_Provider(" microsoft.jet.oledb.4.0 "));
  EXPECT_TRUE(Is_Supported_Provider("SQLite"));
  EXPECT_TRUE(Is_Supported_Provider("System.Data.SQLITE"));
  EXPECT_FALSE(Is_Supported_Provider("Microsoft.ACE.OLEDB.12.0"));
  EXPECT_FALSE(Is_Supported_Provider("SQLOLEDB"));
}

TEST(Connection_String, QuotedValuesReadBackUnchanged) {
  for (const char* value : {"/plain/path.db", "/a;b.db", "it's", " lead", "say \"x\"", ""}) {
    SCOPED_TRACE(value);
    // The trailing pair shows that the quoting ends where it should. Unquoted, "/a;b.db" would be
    // cut to "/a" and " lead" would lose its blank.
    const std::string text = "Data Source=" + Quote_Connection_Value(value) + ";X=1";
    EXPECT_EQ(Parse_Connection_String(text).data_source, value);
  }
  // A value that needs no quotes is left as it is.
  EXPECT_EQ(Quote_Connection_Value("/plain/path.db"), "/plain/path.db");
}

}  // namespace
}  // namespace morvek::detail
