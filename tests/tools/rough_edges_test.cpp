// What a new user of the command met: unclear errors, a second import duplicating every
// event, unknown event types exiting 2 or not at all, wildcards that could not be
// escaped, "1 fixes", one file at a time, a receiver that stopped sending unnoticed.

#include <signal.h>

#include <chrono>

#include "support/pty_pair.hpp"
#include "tool_fixture.hpp"

namespace morvek::test {
namespace {

using namespace std::chrono_literals;

// Runs the morvek command as a user would and checks exit status, standard output, messages and
// what ends up in the database. Most tests make a fresh database, fill it by importing small logs,
// then run the command under test and compare its text. Expected numbers depend on the order of
// the earlier steps, because identifiers and event counts build up within a test. Refusals follow
// one pattern: status 2 for an argument that is bad in itself, status 1 for one that fails against
// the database, a file or a device.
class Morvek_Rough_Edges : public Tool_Test {
 protected:
  // The observers of the events export selects with `more`, in identifier order.
  std::string Observers(const std::string& db, std::vector<std::string> more) {
    // The caller's options go after the fixed ones, so a test passes only its filter.
    std::vector<std::string> args{"export", "--db", db, "--format", "csv"};
    args.insert(args.end(), more.begin(), more.end());
    Tool_Result r = Run_Tool(args);
    EXPECT_EQ(r.status, 0) << r.err;
    std::string list;
    for (const std::string& line : Lines_Of(r.out)) {
      // The header row is told by its first column, id, and gives no entry.
      if (line.rfind("id,", 0) == 0) continue;
      std::size_t cell = 0;
      // Steps over seven commas to the start of the eighth column. The split knows nothing of
      // quoting, so the cells before the observer must hold no comma of their own.
      for (int i = 0; i < 7; ++i) cell = line.find(',', cell) + 1;
      // The brackets keep an empty observer visible: an event without one adds "[]", where a bare
      // join would show nothing.
      list += "[" + line.substr(cell, line.find(',', cell) - cell) + "]";
    }
    return list;
  }
};

// Before: "Invalid procedure call or argument (error 5 from Morvek)" for each.
TEST_F(Morvek_Rough_Edges, ValuesAnEventCannotHoldAreNamedWithTheReason) {
  std::string db = New_Database();
  std::string bad_byte = Write("walk\xFF.log", Walk_Log());
  std::string bell = Write("walk\a.log", Walk_Log());
  std::string log = Write("walk.log", Walk_Log());
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  // Each message shows the value with its unprintable bytes written as \x and two hex digits, then
  // gives the reason. A lone \xC3 fails as UTF-8 because it opens a two-byte character that never
  // ends. In the last case the tab is displayed as \x09 but the blame falls on \x07, so a tab
  // alone is not what gets a value refused.
  const Case cases[] = {
      {{"import", bad_byte, "--db", db, "--observer", "ann"},
       "the log's name \"" + Path("walk\\xff.log") + "\" cannot be stored: it is not UTF-8 text"},
      {{"import", bell, "--db", db, "--observer", "ann"},
       "the log's name \"" + Path("walk\\x07.log") +
           "\" cannot be stored: it holds a control character (\\x07)"},
      {{"import", log, "--db", db, "--observer", "ann\x1b[2J"},
       "--observer value \"ann\\x1b[2J\" cannot be stored: it holds a control character (\\x1b)"},
      {{"import", log, "--db", db, "--observer", "ann\xC3"},
       "--observer value \"ann\\xc3\" cannot be stored: it is not UTF-8 text"},
      {{"record", "--simulator", "--db", db, "--observer", "a\tb\x07"},
       "--observer value \"a\\x09b\\x07\" cannot be stored: it holds a control character (\\x07)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    Expect_Refused(Run_Tool(c.args), 2, c.says);
  }
  // The refusals must come before anything is stored, for the good log with a bad observer as
  // well.
  EXPECT_EQ(Count(db, "GEOCODED_EVENTS"), 0);
}

// Before: the same log imported twice held every event twice.
TEST_F(Morvek_Rough_Edges, ImportingALogAgainSkipsWhatIsStored) {
  std::string db = New_Database();
  std::string log = Write("walk.log", Walk_Log());
  ASSERT_EQ(Run_Tool({"import", log, "--db", db, "--observer", "ann", "--rules", "0"}).status, 0);
  Tool_Result again = Run_Tool({"import", log, "--db", db, "--observer", "ann", "--rules", "0"});
  // Skipping everything is still a success, so a repeated import does not break a script.
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_NE(again.err.find("import: 2 fixes skipped: observer ann has events of type 1 at their "
                           "time and position already (--no-skip-duplicates imports them)\n"),
            std::string::npos)
      << again.err;
  EXPECT_NE(again.err.find("import: 0 events of observer ann"), std::string::npos) << again.err;
  EXPECT_EQ(Count(db, "GEOCODED_EVENTS"), 2);
  // Another observer, the same name in other letters, another type, and the choice to
  // import anyway.
  for (const std::vector<std::string>& more : {std::vector<std::string>{"--observer", "bob"},
                                               {"--observer", "ANN"},
                                               {"--observer", "ann", "--type", "2"},
                                               {"--observer", "ann", "--no-skip-duplicates"}}) {
    // None of the four variants may count as a duplicate. ANN is another observer than ann here,
    // although the --observer filter of export matches both.
    std::vector<std::string> args{"import", log, "--db", db, "--rules", "0"};
    args.insert(args.end(), more.begin(), more.end());
    Tool_Result r = Run_Tool(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("skipped"), std::string::npos) << r.err;
  }
  // 2 events from the first import, 0 from the repeat and 2 from each of the four variants: 2 + 0
  // + 4 * 2 = 10.
  EXPECT_EQ(Count(db, "GEOCODED_EVENTS"), 10);
  // A log with one more fix adds that one only.
  std::string longer = Write(
      "longer.log",
      Walk_Log() + With_Checksum("GPRMC,194917.00,A,3546.8290,N,07838.3000,W,2.9,93.0,010809,,,A") +
          "\n");
  // bob already has the walk's two events from the loop above, so of the three usable fixes in the
  // longer log two are skipped and one is saved.
  Tool_Result r = Run_Tool({"import", longer, "--db", db, "--observer", "bob", "--rules", "0"});
  EXPECT_NE(r.err.find("import: 2 fixes skipped"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("import: 1 event of observer bob"), std::string::npos) << r.err;
}

// Before: import exited 2, export and stats selected nothing and exited 0, and import took
// 0 to 32767 while export took -32768 to 32767.
TEST_F(Morvek_Rough_Edges, UnknownEventTypesFailEverywhereWithOneRange) {
  std::string db = New_Database();
  std::string log = Write("walk.log", Walk_Log());
  const std::vector<std::vector<std::string>> commands = {
      {"import", log, "--db", db, "--observer", "ann"},
      {"record", "--simulator", "--db", db, "--observer", "ann", "--seconds", "1"},
      {"export", "--db", db, "--format", "csv"},
      {"stats", "--db", db},
  };
  // Taken by value, because the loop body changes the arguments and the table is const.
  for (std::vector<std::string> args : commands) {
    SCOPED_TRACE(args[0]);
    // The type goes last so that args.back() can replace the value alone for the two checks below.
    args.insert(args.end(), {"--type", "9"});
    Expect_Refused(Run_Tool(args), 1,
                   "event type 9 is not in the database (it holds 1 Track point, 2 Waypoint, "
                   "3 Sighting, 4 Hazard)");
    // -7 lies inside the accepted range, so it gets as far as the lookup and fails with status 1,
    // like 9. 32768 is one past the upper end and is refused as an argument with status 2.
    args.back() = "-7";
    Expect_Refused(Run_Tool(args), 1, "event type -7 is not in the database");
    args.back() = "32768";
    Expect_Refused(Run_Tool(args), 2,
                   "bad --type value \"32768\": not a whole number from -32768 to 32767");
  }
}

TEST_F(Morvek_Rough_Edges, ObserversByPatternWithEscapesOrByExactName) {
  std::string db = New_Database();
  // The log has a single fix, so each import below adds exactly one event and an observer appears
  // once in the lists.
  std::string log = Write("one.log", With_Checksum("GPRMC,194911.00,A,3546.8240,N,07838.3460,W,2.5,"
                                                   "90.0,010809,,,A") +
                                         "\n");
  for (const char* observer : {"ann", "ANN", "50%", "500", "a_n", "DOMAIN\\ann"})
    ASSERT_EQ(Run_Tool({"import", log, "--db", db, "--observer", observer}).status, 0) << observer;
  // Import is not used to make the event without an observer: the one of 500 is emptied instead,
  // and the insert below adds a new 500. That one now has the highest identifier, which still
  // leaves it after 50% in the expected list. It borrows reading 1 instead of adding its own.
  Execute(db, "UPDATE GEOCODED_EVENTS SET OBSERVER_MONIKER = '' WHERE OBSERVER_MONIKER = '500'");
  Execute(db,
          "INSERT INTO GEOCODED_EVENTS (NAME, OBSERVER_MONIKER, EVENT_TYPE_ID, NOTES, "
          "GPS_READING_ID) VALUES ('x', '500', 1, '', 1)");
  struct Case {
    std::vector<std::string> options;
    const char* observers;
  };
  // C++ halves the backslashes: "50\\%" reaches the command as 50\%, a literal percent sign, and
  // "%\\\\%" as %\\%, any text around one literal backslash. Unescaped, % stands for any run of
  // characters and _ for exactly one, so a_n finds ann, ANN and a_n. The exact option takes
  // wildcards and backslashes as they are and keeps the case of letters.
  const Case cases[] = {
      {{"--observer", "ann"}, "[ann][ANN]"},  // SQLite's LIKE: ASCII letters in either case
      {{"--observer-exact", "ann"}, "[ann]"},
      {{"--observer", "50%"}, "[50%][500]"},
      {{"--observer", "50\\%"}, "[50%]"},
      {{"--observer", "a_n"}, "[ann][ANN][a_n]"},
      {{"--observer", "a\\_n"}, "[a_n]"},
      {{"--observer", "%\\\\%"}, "[DOMAIN\\ann]"},
      {{"--observer", "DOMAIN\\ann"}, "[DOMAIN\\ann]"},  // a backslash before a letter is one
      {{"--observer-exact", "DOMAIN\\ann"}, "[DOMAIN\\ann]"},
      {{"--observer-exact", ""}, "[]"},  // the event without an observer
  };
  for (const Case& c : cases) {
    // Element 1 is the filter's value, which names the failing case.
    SCOPED_TRACE(c.options[1]);
    EXPECT_EQ(Observers(db, c.options), c.observers);
  }
  // Before, --observer "" silently matched nothing.
  Expect_Refused(Run_Tool({"stats", "--db", db, "--observer", ""}), 2,
                 "--observer must not be empty: % selects every observer, --observer-exact \"\" "
                 "the events without one");
  Expect_Refused(Run_Tool({"export", "--db", db, "--format", "csv", "--observer", "a",
                           "--observer-exact", "a"}),
                 2, "give --observer or --observer-exact, not both");
}

TEST_F(Morvek_Rough_Edges, SeveralLogsFormatsInAnyCaseAndCountsInTheirNumber) {
  std::string db = New_Database();
  std::string walk = Write("walk.log", Walk_Log());
  std::string one = Write("one.log", With_Checksum("GPRMC,120000.00,A,3546.0000,N,07838.0000,W,1.0,"
                                                   "10.0,020809,,,A") +
                                         "\n");
  // The unlocked fix is printed here and counted in the summary, while the import of the same log
  // further down leaves it out.
  Tool_Result decoded = Run_Tool({"decode", "--rules", "0", "--format", "CSV", walk, one});
  EXPECT_EQ(decoded.status, 0) << decoded.err;
  EXPECT_EQ(Lines_Of(decoded.out).size(), 5u);  // one header, 3 + 1 fixes
  EXPECT_EQ(decoded.err, "decode: " + walk +
                             ": 8 lines, 5 RMC sentences, 3 fixes (1 unlocked), 2 undecodable\n"
                             "decode: " +
                             one + ": 1 line, 1 RMC sentence, 1 fix (0 unlocked), 0 undecodable\n");

  // Two locked fixes of the walk and one of the second log make 3 events, summed over both files
  // in one message.
  Tool_Result imported =
      Run_Tool({"import", walk, one, "--db", db, "--observer", "ann", "--rules", "0"});
  EXPECT_EQ(imported.status, 0) << imported.err;
  EXPECT_NE(imported.err.find("import: 3 events of observer ann"), std::string::npos)
      << imported.err;
  // Each event names the log it came from, and the events stand in the order the logs were given.
  EXPECT_EQ(Query(db, "SELECT group_concat(NOTES, '|') FROM GEOCODED_EVENTS"),
            "imported from " + walk + "|imported from " + walk + "|imported from " + one);
  Tool_Result single = Run_Tool({"import", one, "--db", db, "--observer", "bob"});
  EXPECT_NE(single.err.find("import: 1 event of observer bob"), std::string::npos) << single.err;
  // One log that cannot be read stops the whole import before anything is saved.
  Expect_Refused(Run_Tool({"import", one, Path("missing.log"), "--db", db, "--observer", "cy"}), 1,
                 "cannot read " + Path("missing.log"));
  // 3 events of ann and 1 of bob. The readable log came first in the refused import, yet cy has no
  // event from it.
  EXPECT_EQ(Count(db, "GEOCODED_EVENTS"), 4);

  Tool_Result gpx = Run_Tool({"export", "--db", db, "--format", "GPX", "--observer", "bob"});
  EXPECT_EQ(gpx.status, 0) << gpx.err;
  EXPECT_EQ(gpx.err, "export: 1 event as gpx on standard output\n");
  // XML is a document with its declaration.
  Tool_Result xml = Run_Tool({"export", "--db", db, "--format", "Xml"});
  // rfind with position 0 can only match at the very start, so this checks how the output begins.
  EXPECT_EQ(xml.out.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GEOCODED_EVENTSET>", 0), 0u)
      << xml.out.substr(0, 80);
}

TEST_F(Morvek_Rough_Edges, StatsDistancesInTheUnitsAsked) {
  std::string db = New_Database();
  std::string log = Write("walk.log", Walk_Log());
  ASSERT_EQ(Run_Tool({"import", log, "--db", db, "--observer", "ann", "--rules", "0"}).status, 0);
  // The order of the two imports matters: ann's events take readings 1 and 2, bob's 3 and 4, and
  // the update below picks bob's by those numbers.
  ASSERT_EQ(Run_Tool({"import", log, "--db", db, "--observer", "bob", "--rules", "0"}).status, 0);
  // bob's second event a degree of latitude north of his first.
  Execute(db,
          "UPDATE GPS_READINGS SET LATITUDE = LATITUDE + 1, LONGITUDE = "
          "(SELECT LONGITUDE FROM GPS_READINGS WHERE GPS_READING_ID = 3) WHERE "
          "GPS_READING_ID = 4");
  struct Case {
    const char* units;
    const char* ann;  // a walk of about 9 metres
    const char* bob;  // a degree: 69.09 statute miles, in 32-bit steps
  };
  // The three long values are one distance: 69.10 mi * 1.609 is about 111.2 km, and 111.2 / 1.852
  // about 60.04 NM. Short distances switch to a smaller unit, feet for imperial and metres for
  // both others, so 9 m shows as 30 ft.
  const Case cases[] = {{"imperial", "30 ft", "69.10 mi"},
                        {"metric", "9 m", "111.20 km"},
                        {"nautical", "9 m", "60.04 NM"},
                        {"METRIC", "9 m", "111.20 km"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.units);
    Tool_Result r = Run_Tool({"stats", "--db", db, "--units", c.units});
    ASSERT_EQ(r.status, 0) << r.err;
    // Whatever stats prints ahead of the table is cut off at the first "observer", the heading of
    // its first column.
    const std::string table = r.out.substr(r.out.find("observer"));
    std::vector<std::string> lines = Lines_Of(table);
    // A header, ann and bob. This must stop the test on failure, since the lines are indexed
    // below.
    ASSERT_EQ(lines.size(), 3u) << table;
    EXPECT_EQ(lines[0].substr(lines[0].size() - 8), "distance");
    // Compares only the end of the row, as the distance is the last column and the others do not
    // matter here.
    EXPECT_EQ(lines[1].substr(lines[1].size() - std::string(c.ann).size()), c.ann) << lines[1];
    EXPECT_EQ(lines[2].substr(lines[2].size() - std::string(c.bob).size()), c.bob) << lines[2];
  }
  Expect_Refused(Run_Tool({"stats", "--db", db, "--units", "furlongs"}), 2,
                 "bad --units value \"furlongs\": use one of imperial, metric, nautical");
}

TEST_F(Morvek_Rough_Edges, ALogWithNothingToSendAndADirectoryForADatabaseAreSaidSo) {
  Expect_Refused(Run_Tool({"replay", Write("empty.log", "")}), 1,
                 Path("empty.log") + " is empty: there is nothing to send");
  // The explicit length 8 is needed because the third byte is zero: built from the bare literal,
  // the string would end after two bytes.
  Expect_Refused(Run_Tool({"replay", Write("photo.jpg", std::string("\xFF\xD8\0\x10JFIF\0", 8) +
                                                            std::string(3000, '\x01'))}),
                 1, Path("photo.jpg") + " holds no NMEA sentence (it holds binary data)");
  // Standard input has no path to name, so the message is worded differently from that for an
  // empty file.
  Tool_Result piped = Run_Tool({"replay", "-"}, Input(""));
  EXPECT_EQ(piped.status, 1);
  EXPECT_NE(piped.err.find("morvek replay: standard input held no line to send"), std::string::npos)
      << piped.err;
  // Before: "the file already exists".
  fs::create_directories(Path("folder.db"));
  Expect_Refused(Run_Tool({"db", "init", Path("folder.db")}), 1,
                 "cannot create " + Path("folder.db") + ": it is a directory");
}

// Before: record said nothing of a receiver without a fix, outside its terminal line.
TEST_F(Morvek_Rough_Edges, RecordSaysWhenAPortGivesNoFix) {
  std::string db = New_Database();
  Pty_Pair receiver;
  ASSERT_TRUE(receiver.Ok());
  Tool_Process record(
      {"record", "--device", receiver.Slave_Path(), "--db", db, "--observer", "me"});
  // Sentences are sent only once the command says it can be stopped, so that it is already
  // recording when they arrive.
  ASSERT_TRUE(record.Wait_For_Err("Ctrl-C stops", 10s));
  // Status V in an RMC sentence means the receiver has no valid position. Three are sent so that a
  // notice repeated for each sentence would show up below.
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(receiver.Write(
        With_Checksum("GPRMC,194914.00,V,3546.8260,N,07838.3300,W,0.0,0.0,010809,,,N") + "\r\n"));
  // The interrupt has to wait for the notice, or the command might end before giving it.
  ASSERT_TRUE(record.Wait_For_Err("gives no fix", 10s));
  record.Signal(SIGINT);
  Tool_Result r = record.Finish();
  EXPECT_EQ(r.status, 0) << r.err;
  // The first and last occurrence are the same, so there is just one. Two failed searches would be
  // equal too, which is why the next check looks for the full text. The closing summary says "no
  // fix came from" and does not count as a repeat.
  EXPECT_EQ(r.err.find("gives no fix"), r.err.rfind("gives no fix"));  // said once
  EXPECT_NE(
      r.err.find("record: " + receiver.Slave_Path() + " gives no fix (the receiver has no lock)\n"),
      std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("record: no fix came from " + receiver.Slave_Path() +
                       " (its receiver had no lock)\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("record: 0 fixes, 0 events saved in " + db + " (stopped)"),
            std::string::npos)
      << r.err;
}

}  // namespace
}  // namespace morvek::test
