// The commands on a serial line, run on pseudo-terminals: replay sends a log, record
// saves a live receiver's fixes until interrupted, monitor shows them; devices that cannot
// serve are named with their reason.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>

#include "support/pty_pair.hpp"
#include "tool_fixture.hpp"

namespace morvek::test {
namespace {

using namespace std::chrono_literals;

// A reader of a device path, as a host's serial port reads it: raw, whole lines.
class Line_Reader_Of {
 public:
  explicit Line_Reader_Of(const std::string& path)
      : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {
    termios tio{};
    if (fd_ >= 0 && ::tcgetattr(fd_, &tio) == 0) {
      ::cfmakeraw(&tio);
      ::tcsetattr(fd_, TCSANOW, &tio);
    }
  }
  ~Line_Reader_Of() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool Ok() const { return fd_ >= 0; }
  // Everything read until `lines` line ends have come, or the timeout.
  std::string Read_Lines(std::size_t lines, std::chrono::milliseconds timeout) {
    auto until = std::chrono::steady_clock::now() + timeout;
    while (Count('\n') < lines && std::chrono::steady_clock::now() < until) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      char chunk[4096];
      ssize_t n = ::read(fd_, chunk, sizeof chunk);
      if (n > 0) text_.append(chunk, static_cast<std::size_t>(n));
    }
    return text_;
  }

 private:
  std::size_t Count(char c) const {
    return static_cast<std::size_t>(std::count(text_.begin(), text_.end(), c));
  }
  int fd_;
  std::string text_;
};

// Fix n of a drive: one second apart, a little further north each time.
std::string Fix_Sentence(int n) {
  char body[128];
  std::snprintf(body, sizeof body,
                "GPRMC,1949%02d.00,A,3546.%04d,N,07838.3460,W,2.5,0.0,010809,,,A", 10 + n,
                8240 + n * 10);
  return With_Checksum(body);
}

class Morvek_Serial : public Tool_Test {};

TEST_F(Morvek_Serial, ReplaySendsTheLogLineByLineOnItsDevice) {
  std::string log = Write("walk.log", Walk_Log());
  Tool_Process replay({"replay", log, "--rate", "50"});
  std::string device = replay.First_Line(5s);
  ASSERT_EQ(device.rfind("/dev/pts/", 0), 0u) << device;
  Line_Reader_Of reader(device);
  ASSERT_TRUE(reader.Ok());
  std::string received = reader.Read_Lines(7, 5s);
  Tool_Result r = replay.Finish();
  EXPECT_EQ(r.status, 0) << r.err;
  // Every line but the comment, in order, each ended by CR LF as a receiver ends them.
  std::string expected;
  for (const std::string& line : Lines_Of(Walk_Log())) {
    std::string bare = line.substr(0, line.find('\r'));
    if (bare[0] != '#') expected += bare + "\r\n";
  }
  EXPECT_EQ(received, expected);
  EXPECT_EQ(Lines_Of(r.out).size(), 1u);  // the device path only
  EXPECT_NE(r.err.find("replay: 7 lines sent, 0 lost"), std::string::npos) << r.err;

  // With --loop it starts again until interrupted.
  Tool_Process looping({"replay", log, "--rate", "50", "--loop"});
  Line_Reader_Of again(looping.First_Line(5s));
  EXPECT_GE(Lines_Of(again.Read_Lines(15, 10s)).size(), 15u);
  looping.Signal(SIGINT);
  r = looping.Finish();
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("(stopped)"), std::string::npos) << r.err;
}

TEST_F(Morvek_Serial, RecordSavesTheFixesThatReplaySends) {
  std::string db = New_Database();
  std::string log = Write("walk.log", Walk_Log());
  Tool_Process replay({"replay", log, "--rate", "20"});
  std::string device = replay.First_Line(5s);
  ASSERT_FALSE(device.empty());
  Tool_Result record = Run_Tool({"record", "--device", device, "--db", db, "--observer", "rec",
                                 "--seconds", "20", "--rules", "0"});
  // The replay ends once its log is sent and taken: the device goes away, and recording
  // ends there with what it saved.
  EXPECT_EQ(record.status, 1) << record.err;
  EXPECT_EQ(record.out, "");
  EXPECT_EQ(replay.Finish().status, 0);
  // The receiver's own rules: the two complete $GPRMC fixes.
  EXPECT_NE(record.err.find("morvek record: " + device +
                            " is gone: the device closed (2 fixes, "
                            "2 events saved in " +
                            db + ")"),
            std::string::npos)
      << record.err;
  EXPECT_EQ(Query(db, "SELECT group_concat(NAME || ' ' || Notes, ', ') FROM GEOCODED_EVENTS"),
            "2009-08-01T19:49:11Z recorded from " + device +
                ", 2009-08-01T19:49:12Z recorded from " + device);
}

TEST_F(Morvek_Serial, RecordEndsCleanlyOnInterruptWithItsStatusLineOnATerminal) {
  std::string db = New_Database();
  Pty_Pair receiver;
  ASSERT_TRUE(receiver.Ok());
  Tool_Process record(
      {"record", "--device", receiver.Slave_Path(), "--db", db, "--observer", "me", "--every", "2"},
      Stderr_On_Terminal());
  ASSERT_TRUE(record.Wait_For_Err("Ctrl-C stops", 10s));
  for (int n = 0; n < 5; ++n) ASSERT_TRUE(receiver.Write(Fix_Sentence(n) + "\r\n"));
  // Fixes 1, 3 and 5 become events (every second one); the status line says so in place.
  ASSERT_TRUE(record.Wait_For_Err(
      "record " + receiver.Slave_Path() + ": 5 fixes, 3 events, fix, last 35.78", 10s));
  record.Signal(SIGINT);
  Tool_Result r = record.Finish();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("\r"), std::string::npos);
  EXPECT_NE(r.err.find("record: 5 fixes, 3 events saved in " + db + " (stopped)"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(Count(db, "GEOCODED_EVENTS"), 3);
  EXPECT_EQ(Query(db, "SELECT group_concat(NAME, ' ') FROM GEOCODED_EVENTS"),
            "2009-08-01T19:49:10Z 2009-08-01T19:49:12Z 2009-08-01T19:49:14Z");
  // The port is closed: the device can be locked again at once.
  int fd = ::open(receiver.Slave_Path().c_str(), O_RDWR | O_NOCTTY);
  EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  ::close(fd);
}

TEST_F(Morvek_Serial, DevicesThatCannotServeAreNamedWithTheirReason) {
  std::string db = New_Database();
  Pty_Pair busy;
  ASSERT_TRUE(busy.Ok());
  int held = ::open(busy.Slave_Path().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);  // another program has it
  struct Case {
    std::string device;
    std::string says;
  };
  const Case cases[] = {
      {Path("ttyUSB9"), "cannot open " + Path("ttyUSB9") + ": No such file or directory"},
      {Write("plain.txt", "not a device"),
       "cannot open " + Path("plain.txt") + ": not a serial device"},
      {busy.Slave_Path(), "cannot open " + busy.Slave_Path() + ": it is in use by another program"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    Expect_Refused(Run_Tool({"record", "--device", c.device, "--db", db, "--observer", "me",
                             "--seconds", "1"}),
                   1, c.says);
    Expect_Refused(Run_Tool({"monitor", "--device", c.device, "--seconds", "1"}), 1, c.says);
  }
  ::close(held);
  EXPECT_EQ(Count(db, "GEOCODED_EVENTS"), 0);
}

TEST_F(Morvek_Serial, MonitorSaysWhatItOpenedAndPrintsFixes) {
  Pty_Pair receiver;
  ASSERT_TRUE(receiver.Ok());
  Tool_Process monitor(
      {"monitor", "--device", receiver.Slave_Path(), "--seconds", "3", "--rules", "0"},
      Without_Env("DISPLAY"));
  ASSERT_TRUE(monitor.Wait_For_Err("waiting for data", 10s));
  ASSERT_TRUE(receiver.Write(Fix_Sentence(1) + "\r\n"));
  std::string fix = monitor.First_Line(5s);
  EXPECT_EQ(fix.rfind("{\"time\":\"2009-08-01T19:49:11Z\",\"lat\":35.78", 0), 0u) << fix;
  Tool_Result r = monitor.Finish();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("monitor: opened " + receiver.Slave_Path() + " (port 1, 4800,N,8,1)"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace morvek::test
