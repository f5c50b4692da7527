// Observer patterns and names an attacker would try, through every command that takes
// one, also down the one-row-at-a-time path a row that does not convert sends the loading
// to: they reach the database as text and nothing else. The database stays as it was.

#include <cstdio>

#include "tool_fixture.hpp"

namespace morvek::test {
namespace {

class Morvek_Hostile_Patterns : public Tool_Test {};

// `text` as an SQL literal, for the test's own look into the file.
std::string Sql_Text(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
  return quoted + "'";
}

std::vector<std::string> Hostile_Texts() {
  std::vector<std::string> texts = {
      "' OR '1'='1",
      "%' OR 1=1 --",
      "x'; DROP TABLE GEOCODED_EVENTS; --",
      "x\"; DROP TABLE GPS_READINGS; --",
      "'); DELETE FROM GEOCODED_EVENTS; --",
      "%') UNION SELECT * FROM EVENT_TYPES --",
      "' UNION SELECT sqlite_version() --",
      "x' AND (SELECT COUNT(*) FROM sqlite_master) > 0 --",
      "/* comment */ %",
      "%' ESCAPE '\\",
      "\\",
      "\\\\%",
      "'",
      "''",
      "\"",
      ";",
      "--",
      "% ; VACUUM; --",
      "%'; ATTACH DATABASE '/tmp/x.db' AS x; --",
      "%' COLLATE BINARY --",
      "$1",
      "?1",
      ":observer",
      "@observer",
      "%s%s%s%n",
      "ann\\%",
      std::string(5000, '%'),
      std::string(2000, '_') + "'",
      "\xE2\x80\xAE"
      "ann",  // right-to-left override
      "ann' --\t",
  };
  return texts;
}

TEST_F(Morvek_Hostile_Patterns, ReachTheDatabaseAsTextOnly) {
  std::string db = New_Database();
  std::string log = Write("walk.log", Walk_Log());
  ASSERT_EQ(Run_Tool({"import", log, "--db", db, "--observer", "ann", "--rules", "0"}).status, 0);
  // One row that does not convert: the loading goes one event at a time, by the command's
  // own queries.
  Execute(db, "UPDATE GPS_READINGS SET SPEED = 1e300 WHERE GPS_READING_ID = 1");
  const std::string tables = Query(db, "SELECT group_concat(name, ',') FROM sqlite_master");
  const int events = Count(db, "GEOCODED_EVENTS"), readings = Count(db, "GPS_READINGS");
  std::size_t runs = 0;
  for (const std::string& text : Hostile_Texts()) {
    SCOPED_TRACE(text.substr(0, 60));
    for (const char* option : {"--observer", "--observer-exact"}) {
      for (std::vector<std::string> args :
           {std::vector<std::string>{"stats", "--db", db},
            std::vector<std::string>{"export", "--db", db, "--format", "csv"},
            std::vector<std::string>{"export", "--db", db, "--format", "gpx", "--from",
                                     "2009-08-01"}}) {
        args.insert(args.end(), {option, text});
        Tool_Result r = Run_Tool(args);
        ++runs;
        // Only the pattern of wildcards alone selects ann's events: nothing runs as SQL.
        EXPECT_TRUE(r.status == 0 || r.status == 1) << r.err;
        const bool everyone =
            std::string(option) == "--observer" && text.find_first_not_of('%') == std::string::npos;
        EXPECT_EQ(r.out.find("2009-08-01T19:49:12Z") != std::string::npos, everyone)
            << r.out.substr(0, 200);
      }
    }
  }
  // As a name to import under, the text is stored as it is (or refused when no event can
  // hold it), never run.
  for (const std::string& text : Hostile_Texts()) {
    SCOPED_TRACE(text.substr(0, 60));
    Tool_Result imported = Run_Tool(
        {"import", log, "--db", db, "--observer", text, "--rules", "0", "--no-skip-duplicates"});
    ++runs;
    EXPECT_TRUE(imported.status == 0 || imported.status == 2) << imported.err;
    if (imported.status == 0) {
      EXPECT_EQ(Query(db, "SELECT COUNT(*) FROM GEOCODED_EVENTS WHERE OBSERVER_MONIKER = " +
                              Sql_Text(text) + " COLLATE BINARY"),
                "2");
    }
  }
  EXPECT_EQ(Query(db, "SELECT group_concat(name, ',') FROM sqlite_master"), tables);
  EXPECT_EQ(Count(db, "GPS_READINGS") - readings, Count(db, "GEOCODED_EVENTS") - events);
  EXPECT_EQ(Query(db, "SELECT COUNT(*) FROM GEOCODED_EVENTS WHERE OBSERVER_MONIKER = 'ann'"),
            std::to_string(events));
  std::printf("reliability: hostile observers: %zu texts, %zu runs, database intact\n",
              Hostile_Texts().size(), runs);
}

}  // namespace
}  // namespace morvek::test
