// The command line every command shares: help, version, and strict refusal of mistakes
// with exit status 2, one line on standard error and nothing on standard output.

#include "tool_fixture.hpp"

namespace morvek::test {
namespace {

// The help test walks this list, so a new command is covered only once its name is added here.
const char* const Commands[] = {"decode", "import", "record",  "replay", "export",
                                "stats",  "db",     "monitor", "demo",   "create-db"};

TEST(Morvek_Help, EveryCommandHasItsHelpOnStandardOutput) {
  Tool_Result overview = Run_Tool({"--help"});
  EXPECT_EQ(overview.status, 0);
  EXPECT_EQ(overview.err, "");
  for (const char* command : Commands) {
    SCOPED_TRACE(command);
    // The two spaces before and the one after tie the match to a listing entry: "  db " is not
    // found inside "create-db ".
    EXPECT_NE(overview.out.find(std::string("  ") + command + " "), std::string::npos);
    for (const char* ask : {"--help", "-h"}) {
      Tool_Result help = Run_Tool({command, ask});
      EXPECT_EQ(help.status, 0);
      EXPECT_EQ(help.err, "");
      // rfind with position 0 can match only at the start, so this checks that the usage line
      // comes first, with nothing printed before it.
      EXPECT_EQ(help.out.rfind(std::string("usage: morvek ") + command, 0), 0u) << help.out;
    }
    // Help wins over the other arguments, even wrong ones.
    EXPECT_EQ(Run_Tool({command, "--no-such-option", "--help"}).status, 0);
  }
  EXPECT_EQ(Run_Tool({"help", "export"}).out, Run_Tool({"export", "--help"}).out);

  Tool_Result version = Run_Tool({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("morvek ", 0), 0u);
  EXPECT_EQ(Run_Tool({"export", "--version"}).out, version.out);

  // A call without arguments counts as a mistake: the usage goes to standard error with status 2,
  // while --help prints to standard output with status 0.
  Tool_Result nothing = Run_Tool({});
  EXPECT_EQ(nothing.status, 2);
  EXPECT_EQ(nothing.out, "");
  EXPECT_NE(nothing.err.find("usage: morvek"), std::string::npos);
}

class Morvek_Usage : public Tool_Test {};

TEST_F(Morvek_Usage, MistakesAreRefusedWithOneLineNamingThem) {
  // The log and the database are made first so that cases naming them fail for the intended
  // mistake and not for a missing file.
  std::string log = Write("walk.log", Walk_Log());
  std::string db = New_Database();
  // The arguments follow the program name; the text is a fragment the error must contain, so a
  // case may leave out the rest of the message.
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  // Several values sit just past a limit. 32768 is one above the largest 16-bit integer, and the
  // twenty nines exceed even an unsigned 64-bit integer, so the parser must report overflow. "1x"
  // catches a parser that stops at the first non-digit. 2009-02-30 has the right shape but names
  // no real day, while 2009-8-1 is a real day without the two-digit month and day.
  const Case cases[] = {
      {{"frobnicate"}, "unknown command \"frobnicate\""},
      {{"decode", "--frobnicate", log}, "unknown option --frobnicate"},
      {{"decode", "--format", "yaml", log},
       "bad --format value \"yaml\": use one of json, csv, xml"},
      {{"decode", "--format"}, "--format needs a value"},
      {{"decode", "--rules", "3", log}, "bad --rules value \"3\""},
      {{"decode", "--rules", "1x", log}, "bad --rules value \"1x\""},
      {{"decode", "-", log, "-"}, "standard input (-) is read once"},
      {{"stats", "--db", db, "extra"}, "unexpected argument \"extra\""},
      {{"decode", "--format=csv", "--format=json", log}, "--format is given twice"},
      {{"import", log, "--db", db}, "--observer NAME is required"},
      {{"import", log, "--observer", "ann"}, "--db FILE is required"},
      {{"import", log, "--db", db, "--observer", "ann", "--every", "0"},
       "bad --every value \"0\": not a whole number from 1 to"},
      {{"import", log, "--db", db, "--observer", "ann", "--every", "99999999999999999999"},
       "bad --every value \"99999999999999999999\""},
      {{"import", log, "--db", db, "--observer", "ann", "--type", "32768"},
       "bad --type value \"32768\": not a whole number from -32768 to 32767"},
      {{"import", log, "--db", db, "--observer", ""}, "--observer must not be empty"},
      {{"replay", log, "--rate", "0"}, "bad --rate value \"0\": not a number greater than 0"},
      {{"replay", log, "--rate", "fast"}, "bad --rate value \"fast\""},
      {{"replay", "-", "--loop"}, "--loop needs a file"},
      {{"record", "--db", db, "--observer", "ann"}, "--device PATH, --port N or --simulator"},
      {{"record", "--port", "17", "--db", db, "--observer", "ann"}, "bad --port value \"17\""},
      {{"record", "--simulator", "--port", "2", "--db", db, "--observer", "ann"},
       "--simulator takes no --device or --port"},
      {{"export", "--db", db}, "--format xml|gpx|geojson|csv|svg is required"},
      {{"export", "--db", db, "--format", "kml"}, "bad --format value \"kml\""},
      {{"export", "--db", db, "--format", "gpx", "--from", "2009-02-30"},
       "bad --from value \"2009-02-30\": not a date"},
      {{"export", "--db", db, "--format", "gpx", "--to", "yesterday"},
       "bad --to value \"yesterday\""},
      {{"export", "--db", db, "--format", "gpx", "--from", "2009-08-02", "--to", "2009-08-01"},
       "--from 2009-08-02 is after --to 2009-08-01"},
      {{"stats", "--db", db, "--from", "2009-8-1"}, "bad --from value \"2009-8-1\""},
      {{"db"}, "a sub-command is missing"},
      {{"db", "drop", db}, "unknown sub-command \"drop\""},
      {{"monitor", "--seconds", "-5"}, "bad --seconds value \"-5\""},
  };
  for (const Case& c : cases) {
    // Names the failing case by its first two arguments; the length check is needed because {"db"}
    // has only one.
    SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
    Tool_Result r = Run_Tool(c.args);
    Expect_Refused(r, 2, c.says);
    // An exception from std::stoi commonly carries just the function's name as its text, so
    // finding it would mean a raw library error had reached the user in place of a proper message.
    EXPECT_EQ(r.err.find("stoi"), std::string::npos);
  }
  // Nothing of this reached the database.
  EXPECT_EQ(Count(db, "GEOCODED_EVENTS"), 0);
}

}  // namespace
}  // namespace morvek::test
