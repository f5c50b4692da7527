// The commands that take --device read the receiver's other sources too: a log file or
// standard input at its pace (or at once), and a TCP peer; each gives the fixes `morvek
// decode` finds in the same log.

#include "ingest_fixture.hpp"

namespace morvek::test {
namespace {

class Source_Commands : public Tool_Test {};

// The time and position of each locked fix, from decode's or monitor's JSON lines.
std::vector<std::string> Locked_Positions(const std::string& json) {
  std::vector<std::string> positions;
  for (const std::string& line : Lines_Of(json))
    if (line.find("\"locked\":true") != std::string::npos)
      positions.push_back(line.substr(0, line.find(",\"speed\"")));
  return positions;
}

TEST_F(Source_Commands, RecordFromALogOrStandardInputSavesTheFixesDecodeFinds) {
  const std::string log = Write("walk.nmea", Walk_Log());
  Tool_Result decoded = Run_Tool({"decode", log});
  ASSERT_EQ(decoded.status, 0) << decoded.err;
  const std::vector<std::string> want = Locked_Positions(decoded.out);
  ASSERT_EQ(want.size(), 4u);

  struct Case {
    std::vector<std::string> device;
    std::string input;
  };
  const std::vector<Case> cases = {{{"--device", log + "?rate=max"}, ""},
                                   {{"--device", "file://" + log + "?rate=50"}, ""},
                                   {{"--device", "-?rate=max"}, Walk_Log()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device[1]);
    const std::string db = New_Database("record-" + std::to_string(&c - cases.data()) + ".db");
    std::vector<std::string> args{"record", "--db", db, "--observer", "ann", "--seconds", "2"};
    args.insert(args.end(), c.device.begin(), c.device.end());
    Tool_Result r = Run_Tool(args, Input(c.input));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("record: 4 fixes, 4 events"), std::string::npos) << r.err;
    // The same times and positions, in the same order.
    Tool_Result exported = Run_Tool({"export", "--db", db, "--format", "geojson"});
    ASSERT_EQ(exported.status, 0) << exported.err;
    std::vector<std::string> times;
    for (std::size_t at = 0; (at = exported.out.find("\"time\":\"", at)) != std::string::npos; ++at)
      times.push_back(exported.out.substr(at + 8, 20));
    ASSERT_EQ(times.size(), want.size());
    for (std::size_t i = 0; i < times.size(); ++i)
      EXPECT_NE(want[i].find(times[i]), std::string::npos) << times[i] << " / " << want[i];
  }
}

TEST_F(Source_Commands, MonitorPrintsTheFixesOfATcpPeer) {
  const std::string log = Write("walk.nmea", Walk_Log());
  Tool_Result decoded = Run_Tool({"decode", log});
  ASSERT_EQ(decoded.status, 0) << decoded.err;

  Tcp_Peer peer([](int fd, int) {
    Send_All(fd, Walk_Log());
    return false;
  });
  ASSERT_TRUE(peer.Listening());
  Tool_Result r = Run_Tool(
      {"monitor", "--device", "tcp://127.0.0.1:" + std::to_string(peer.Port()), "--seconds", "2"},
      Without_Env("DISPLAY"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("monitor: reading tcp://127.0.0.1:"), std::string::npos) << r.err;
  EXPECT_EQ(Locked_Positions(r.out), Locked_Positions(decoded.out));
  EXPECT_EQ(Lines_Of(r.out).size(), 4u) << r.out;
}

TEST_F(Source_Commands, Mistakes) {
  const std::string db = New_Database();
  const std::string log = Write("walk.nmea", Walk_Log());
  Expect_Refused(Run_Tool({"record", "--db", db, "--observer", "a", "--device", "tcp://host"}), 2,
                 "bad --device value \"tcp://host\"");
  Expect_Refused(Run_Tool({"record", "--db", db, "--observer", "a", "--device", log + "?rate=0"}),
                 2, "bad --device value");
  Expect_Refused(Run_Tool({"record", "--db", db, "--observer", "a", "--device", log + "?rate=2",
                           "--baud", "9600"}),
                 2, "--baud goes with a serial device");
  // A file named alone is a device, as it always was; the message says how to read it.
  Expect_Refused(Run_Tool({"monitor", "--device", log}), 1,
                 "not a serial device (--device file://" + log + " reads it as a log)");
  Expect_Refused(Run_Tool({"monitor", "--device", "file://" + Path("missing.nmea")}), 1,
                 "cannot read " + Path("missing.nmea"));
}

}  // namespace
}  // namespace morvek::test
