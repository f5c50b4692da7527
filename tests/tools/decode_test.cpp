// morvek decode: fixes of a log in each format, from a file or standard input, and the
// inputs that do not decode.

#include <cmath>

#include "tool_fixture.hpp"

namespace morvek::test {
namespace {

class Morvek_Decode : public Tool_Test {};

// The JSON lines of the walk under the receiver's rules, with values independent of the
// library: degrees + minutes / 60 of the log's ddmm.mmmm, within 32-bit rounding.
TEST_F(Morvek_Decode, WritesEachFixAsJsonCsvOrXml) {
  std::string log = Write("walk.log", Walk_Log());
  Tool_Result json = Run_Tool({"decode", "--rules", "0", log});
  ASSERT_EQ(json.status, 0) << json.err;
  std::vector<std::string> lines = Lines_Of(json.out);
  ASSERT_EQ(lines.size(), 3u) << json.out;
  struct Expected {
    const char* time;
    double lat, lon;
    const char* rest;  // speed, track and locked as written
  };
  const Expected expected[] = {
      {"2009-08-01T19:49:11Z", 35.780400000, -78.639100000,
       "\"speed\":2.5,\"track\":90,\"locked\":true}"},
      {"2009-08-01T19:49:12Z", 35.780416667, -78.639000000,
       "\"speed\":2.6,\"track\":91,\"locked\":true}"},
      {"2009-08-01T19:49:14Z", 35.780433333, -78.638833333,
       "\"speed\":0,\"track\":0,\"locked\":false}"},
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    double lat = 0, lon = 0;
    char time[32] = {};
    ASSERT_EQ(std::sscanf(lines[i].c_str(), "{\"time\":\"%20[^\"]\",\"lat\":%lf,\"lon\":%lf", time,
                          &lat, &lon),
              3);
    EXPECT_STREQ(time, expected[i].time);
    EXPECT_NEAR(lat, expected[i].lat, 1e-5);  // 32-bit steps
    EXPECT_NEAR(lon, expected[i].lon, 1e-5);
    EXPECT_NE(lines[i].find(expected[i].rest), std::string::npos);
  }
  EXPECT_EQ(json.err,
            "decode: " + log + ": 8 lines, 5 RMC sentences, 3 fixes (1 unlocked), 2 undecodable\n");

  Tool_Result csv = Run_Tool({"decode", "--rules", "0", "--format", "csv", log});
  ASSERT_EQ(csv.status, 0);
  lines = Lines_Of(csv.out);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "time,lat,lon,speed,track,locked");
  EXPECT_EQ(lines[1].rfind("2009-08-01T19:49:11Z,35.7804", 0), 0u) << lines[1];
  EXPECT_EQ(lines[3].substr(lines[3].size() - 10), ",0,0,false") << lines[3];

  // XML is one document: the declaration, then a root holding one reading per line.
  Tool_Result xml = Run_Tool({"decode", "--rules", "0", "--format", "XML", log});
  ASSERT_EQ(xml.status, 0);
  lines = Lines_Of(xml.out);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  EXPECT_EQ(lines[1], "<GPS_READINGS>");
  EXPECT_EQ(lines[2].rfind("<GPS_READING><ID>-1</ID><GMT>8/1/2009 7:49:11 PM</GMT><LATITUDE>", 0),
            0u)
      << lines[2];
  EXPECT_NE(lines[4].find("<LOCKED>False</LOCKED></GPS_READING>"), std::string::npos);
  EXPECT_EQ(lines[5], "</GPS_READINGS>");
}

TEST_F(Morvek_Decode, RuleSetOneTakesEveryTalkersRmc) {
  std::string log = Write("walk.log", Walk_Log());
  Tool_Result r = Run_Tool({"decode", log});  // rule set 1 is the default
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\"time\":\"2009-08-01T19:49:15Z\""), std::string::npos) << r.out;
  EXPECT_NE(r.err.find(": 8 lines, 6 RMC sentences, "), std::string::npos) << r.err;
  // A fix whose course field is empty carries "track":null, never a made-up course.
  for (const std::string& line : Lines_Of(r.out)) {
    if (line.find("19:49:16Z") != std::string::npos) {
      EXPECT_NE(line.find("\"track\":null"), std::string::npos) << line;
    }
  }
  Tool_Result gp_only = Run_Tool({"decode", "--rules", "0", log});
  EXPECT_EQ(gp_only.out.find("19:49:15Z"), std::string::npos);
}

TEST_F(Morvek_Decode, StandardInputGivesWhatTheFileGives) {
  std::string log = Write("walk.log", Walk_Log());
  Tool_Result file = Run_Tool({"decode", "--rules", "0", log});
  for (std::vector<std::string> args : {std::vector<std::string>{"decode", "--rules", "0", "-"},
                                        std::vector<std::string>{"decode", "--rules", "0"}}) {
    Tool_Result piped = Run_Tool(args, Input(Walk_Log()));
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.out, file.out);
    EXPECT_EQ(piped.err,
              "decode: standard input: 8 lines, 5 RMC sentences, 3 fixes (1 unlocked), "
              "2 undecodable\n");
  }
}

// A megabyte of binary data without a line end is skipped whole (memory stays bounded) and
// the sentence after it still decodes; a long log streams through in one piece.
TEST_F(Morvek_Decode, LongLinesAndLargeInputs) {
  std::string noise(1 << 20, '\x01');
  noise[1000] = '\0';
  std::string fix = With_Checksum("GPRMC,194911.00,A,3546.8240,N,07838.3460,W,2.5,90.0,010809,,,A");
  Tool_Result r = Run_Tool({"decode", "-"}, Input(noise + "\n" + fix + "\n"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Lines_Of(r.out).size(), 1u);

  std::string many;
  for (int i = 0; i < 20000; ++i) many += fix + "\r\n";
  Tool_Result big = Run_Tool({"decode", "--rules", "1", "--format", "csv", "-"}, Input(many));
  EXPECT_EQ(big.status, 0);
  EXPECT_EQ(Lines_Of(big.out).size(), 20001u);
}

TEST_F(Morvek_Decode, InputsThatDoNotDecodeAreFailures) {
  std::string binary = Write(
      "photo.jpg", std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11) + std::string(5000, '\x7F'));
  Expect_Refused(Run_Tool({"decode", binary}), 1,
                 "nothing decodes in " + binary + " (1 line, 0 RMC sentences");
  EXPECT_NE(Run_Tool({"decode", binary}).err.find("the input holds binary data"),
            std::string::npos);
  Expect_Refused(Run_Tool({"decode", Write("empty.log", "")}), 1, "nothing decodes in");
  Expect_Refused(Run_Tool({"decode", Path("missing.log")}), 1,
                 "cannot read " + Path("missing.log") + ": No such file or directory");
  Expect_Refused(Run_Tool({"decode", dir_.string()}), 1,
                 "cannot read " + dir_.string() + ": Is a directory");
  fs::permissions(Write("secret.log", Walk_Log()), fs::perms::none);
  if (::geteuid() != 0)  // root reads it anyway
    Expect_Refused(Run_Tool({"decode", Path("secret.log")}), 1, "Permission denied");
}

// The libraries a run of the command loaded, as the dynamic loader reports them.
std::string Loaded_Libraries(const std::vector<std::string>& args) {
  Tool_Options options;
  options.set_env = {{"LD_DEBUG", "files"}};
  return Run_Tool(args, options).err;
}

// Decoding reads no database and no document: SQLite and libxml2 are loaded only by the
// commands that use them.
TEST_F(Morvek_Decode, LoadsNeitherSqliteNorLibxml2) {
  const std::string log = Write("walk.log", Walk_Log());
  const std::string decode = Loaded_Libraries({"decode", log});
  ASSERT_NE(decode.find("libmorvek"), std::string::npos) << decode;
  EXPECT_EQ(decode.find("libsqlite3"), std::string::npos);
  EXPECT_EQ(decode.find("libxml2"), std::string::npos);
  const std::string db = New_Database();
  EXPECT_NE(Loaded_Libraries({"stats", "--db", db}).find("libsqlite3"), std::string::npos);
}

}  // namespace
}  // namespace morvek::test
