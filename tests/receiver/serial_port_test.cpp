// The serial-port component on a real pseudo-terminal: numbers, line settings, opening,
// reading, notifications, a vanishing device and exclusive use.

#include "receiver/serial_port.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "morvek/error.hpp"
#include "morvek/serial_ports.hpp"
#include "support/pty_pair.hpp"

namespace morvek::detail {
namespace {

using namespace std::chrono_literals;
using test::Pty_Pair;

// Parses each text and writes it back from the parsed value, so the parser and the formatter are
// checked together. Lower-case parity is accepted and comes back in upper case: "9600,e,7,1.5"
// gives "9600,E,7,1.5".
TEST(Line_Settings, WellFormedTextIsTakenInItsCanonicalForm) {
  struct Case {
    const char* text;
    const char* canonical;
  };
  for (Case c : {Case{"4800,N,8,1", "4800,N,8,1"}, Case{"9600,e,7,1.5", "9600,E,7,1.5"},
                 Case{"115200,O,5,2", "115200,O,5,2"}, Case{"300,M,4,1", "300,M,4,1"},
                 Case{"1200,S,6,1", "1200,S,6,1"}}) {
    auto parsed = Parse_Line_Settings(c.text);
    // Ends the test on a refusal, because the next line dereferences the result.
    ASSERT_TRUE(parsed) << c.text;
    EXPECT_EQ(Format_Line_Settings(*parsed), c.canonical);
  }
}

TEST(Line_Settings, MalformedTextIsRefused) {
  // The near misses show how strict the parser is: 4801 is one off an accepted rate, "1.0" equals
  // the accepted "1" but is spelled differently, a leading blank is not skipped, and 99999999999
  // does not fit in 32 bits.
  for (const char* text : {"", "4800", "4800,N,8", "4800,N,8,1,0", "4800,X,8,1", "4800,NN,8,1",
                           "4801,N,8,1", "-4800,N,8,1", "4800,N,9,1", "4800,N,3,1", "4800,N,8,3",
                           "4800,N,8,1.0", " 4800,N,8,1", "4800;N;8;1", "99999999999,N,8,1"})
    EXPECT_FALSE(Parse_Line_Settings(text)) << '"' << text << '"';
}

TEST(Serial_Port, RefusedValuesKeepTheOldOnes) {
  Serial_Port port;
  // 0 and 17 lie just outside the accepted range of 1 to 16. The port number read afterwards is
  // still the initial 1.
  for (std::int16_t n : {0, 17, -1}) EXPECT_THROW(port.Set_Comm_Port(n), Error) << n;
  EXPECT_EQ(port.Comm_Port(), 1);
  port.Set_Comm_Port(16);
  EXPECT_EQ(port.Comm_Port(), 16);
  EXPECT_THROW(port.Set_Settings("4800,N,8"), Error);
  EXPECT_EQ(port.Settings(), "4800,N,8,1");
  EXPECT_THROW(port.Input(), Error);  // closed
  // Closing a port that is not open is an error, not a no-op.
  EXPECT_THROW(port.Set_Port_Open(false), Error);
}

TEST(Serial_Ports, DefaultPathsAndAssignments) {
  // Assignments are static and outlive a test, so one left behind would hide the defaults. Port n
  // defaults to /dev/ttyS followed by n - 1: port 16 gives ttyS15.
  Serial_Ports::Clear();
  EXPECT_EQ(Serial_Ports::Path(1), "/dev/ttyS0");
  EXPECT_EQ(Serial_Ports::Path(16), "/dev/ttyS15");
  Serial_Ports::Assign(3, "/dev/ttyUSB0");
  EXPECT_EQ(Serial_Ports::Path(3), "/dev/ttyUSB0");
  Serial_Ports::Clear(3);
  EXPECT_EQ(Serial_Ports::Path(3), "/dev/ttyS2");
  EXPECT_THROW(Serial_Ports::Assign(0, "/dev/null"), Error);
  EXPECT_THROW(Serial_Ports::Assign(2, ""), Error);
  EXPECT_THROW(Serial_Ports::Path(17), Error);
}

// Gives port 5 the slave side of a pseudo-terminal, while the test plays the device on the master
// side. The port is declared after the pair, so it is destroyed first, while the terminal still
// exists.
class Pty_Port : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes the framework skip the test body.
    ASSERT_TRUE(pty_.Ok());
    Serial_Ports::Assign(5, pty_.Slave_Path());
    port_.Set_Comm_Port(5);
  }
  void TearDown() override { Serial_Ports::Clear(5); }
  Pty_Pair pty_;
  Serial_Port port_;
  Message_Loop& loop_ = Message_Loop::Current();
};

TEST_F(Pty_Port, OpensRawAtTheSettingsAndNotifiesWithAllWaitingText) {
  port_.Set_Port_Open(true);
  ASSERT_TRUE(port_.Port_Open());
  EXPECT_EQ(pty_.Line_Speed(), B4800);
  std::string received;
  // Appends, because the bytes may arrive over more than one notification; the loop below runs
  // until all 12 are there.
  port_.Set_Notification([&] { received += port_.Input(); });
  // The length is explicit because the text holds a zero byte: 8 characters, CR, LF, 0x00 and 0xff
  // make 12, and without it the view would end after 10.
  ASSERT_TRUE(pty_.Write(std::string_view("$GPRMC,1\r\n\x00\xff", 12)));
  EXPECT_TRUE(loop_.Run_Until([&] { return received.size() == 12; }, 2s));
  EXPECT_EQ(received, std::string("$GPRMC,1\r\n\x00\xff", 12));  // CR kept, bytes untouched
  port_.Set_Settings("9600,E,7,1");
  EXPECT_EQ(pty_.Line_Speed(), B9600);          // applied to the open line
  EXPECT_THROW(port_.Set_Comm_Port(6), Error);  // not while open
  port_.Set_Port_Open(false);
  EXPECT_FALSE(port_.Port_Open());
  EXPECT_EQ(loop_.Watch_Count(), 0u);
}

TEST_F(Pty_Port, ASecondPortCannotOpenTheDeviceUntilTheFirstLetsGo) {
  port_.Set_Port_Open(true);
  Serial_Port other;
  other.Set_Comm_Port(5);
  try {
    other.Set_Port_Open(true);
    FAIL() << "opened a device in use";
  } catch (const Error& e) {
    EXPECT_EQ(e.Number(), error_number::Port);
  }
  EXPECT_FALSE(other.Port_Open());
  // The claim on the device ends with the close, and the object whose open failed can then open it
  // without being set up again.
  port_.Set_Port_Open(false);
  other.Set_Port_Open(true);
  EXPECT_TRUE(other.Port_Open());
}

TEST_F(Pty_Port, AVanishedDeviceClosesThePortQuietly) {
  port_.Set_Port_Open(true);
  int notifications = 0;
  port_.Set_Notification([&] {
    ++notifications;
    // Input throws on a closed port, so the port must still count as open while the handler runs,
    // even though the device is gone.
    EXPECT_NO_THROW(port_.Input());
  });
  pty_.Close_Master();
  EXPECT_TRUE(loop_.Run_Until([&] { return !port_.Port_Open(); }, 2s));
  EXPECT_GE(notifications, 1);
  EXPECT_EQ(loop_.Watch_Count(), 0u);
}

TEST_F(Pty_Port, FailedOpensLeaveThePortClosed) {
  // The port number was chosen in SetUp, yet this path is the one tried: the assignment is looked
  // up at the open.
  Serial_Ports::Assign(5, "/nonexistent/ttyS99");
  EXPECT_THROW(port_.Set_Port_Open(true), Error);
  EXPECT_FALSE(port_.Port_Open());
  // Restores a working device, so that the next failure comes from the settings, which are
  // accepted while the port is closed and refused at the open.
  Serial_Ports::Assign(5, pty_.Slave_Path());
  port_.Set_Settings("4800,N,4,1");  // valid text, but no POSIX line has four data bits
  EXPECT_THROW(port_.Set_Port_Open(true), Error);
  EXPECT_FALSE(port_.Port_Open());
  EXPECT_EQ(loop_.Watch_Count(), 0u);
}

}  // namespace
}  // namespace morvek::detail
