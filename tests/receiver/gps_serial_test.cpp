// The GPS object on a real pseudo-terminal: sentences through the serial link, port
// changes while open, a vanishing device, a port that cannot be opened, and handing a
// port from one GPS object to the next.

#include <gtest/gtest.h>

#include <chrono>

#include "morvek/gps.hpp"
#include "morvek/message_loop.hpp"
#include "morvek/serial_ports.hpp"
#include "receiver/receiver_fixture.hpp"
#include "receiver/receiver_window.hpp"
#include "support/pty_pair.hpp"

namespace morvek::test {
namespace {

using namespace std::chrono_literals;

const std::string Fix_Line = std::string(Simulator) + "\r\n";
// 1030.000 is 10 degrees 30 minutes, so this fix logs latitude 10.5 and cannot be confused with
// the 35.73 of Fix_Line.
const std::string Fix_B_Line = "$GPRMC,010203,A,1030.000,N,02000.000,E,1,2,010101,,\r\n";

// Bytes travel through a real pseudo-terminal while the silence timing follows a manual clock: the
// loop must run for data to arrive, and the clock must be advanced for NoData to come.
class GPS_Serial : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty_.Ok());
    // Port number 2 has to lead to the terminal before Enable opens it.
    Serial_Ports::Assign(2, pty_.Slave_Path());
    Message_Loop::Use_Clock(&clock_);
    Watch(gps_);
    gps_->Set_CommPort(2);
    gps_->Enable();
    // Enable raises no error when a port cannot be opened, so the state is checked here before a
    // test relies on it.
    ASSERT_TRUE(Window()->Port_Open());
  }
  void TearDown() override {
    // The GPS goes first, while the log its handlers write to still exists. The loop then lets go
    // of clock_, a member of this fixture, before that is destroyed.
    gps_.reset();
    Message_Loop::Use_Clock(nullptr);
    Serial_Ports::Clear();
  }
  // Handlers of each watched object write to the same log_, so events of two objects appear in one
  // list. The latitude in the entry tells which fix was decoded.
  void Watch(const std::shared_ptr<GPS>& gps) {
    gps->Connect(
        {[this](auto& p) { log_.push_back("NewReading:" + std::to_string(p->Latitude())); },
         [this] { log_.push_back("Unlocked"); }, [this] { log_.push_back("NoData"); }});
  }
  // Looks the window up through gps_, so it cannot be used once a test has released that object.
  std::shared_ptr<detail::Receiver_Window> Window() {
    return Receiver_Window_Of(Object_Ref(gps_)).As<detail::Receiver_Window>();
  }
  std::string Label(const char* name) { return Window()->Find_Control(name)->Text(); }
  bool Shown(const char* name) { return Window()->Find_Control(name)->Visible(); }
  // Waits for at least n events. A test that must rule out extra ones runs the loop a little
  // longer and then compares the whole log.
  bool Run_Until_Events(std::size_t n) {
    return loop_.Run_Until([&] { return log_.size() >= n; }, 3s);
  }

  Pty_Pair pty_;
  Manual_Clock clock_;
  Message_Loop& loop_ = Message_Loop::Current();
  std::shared_ptr<GPS> gps_ = GPS::Create();
  std::vector<std::string> log_;
};

TEST_F(GPS_Serial, ASentenceWrittenInChunksArrivesOnceComplete) {
  EXPECT_FALSE(Shown("Button_Enable"));
  EXPECT_TRUE(Shown("Button_Disable"));
  ASSERT_TRUE(pty_.Write(Fix_Line.substr(0, 20)));
  // Lets the loop read the first chunk by itself; otherwise both writes could be read together and
  // the split would go untested.
  loop_.Run_For(30ms);
  ASSERT_TRUE(pty_.Write(Fix_Line.substr(20, Fix_Line.size() - 21)));  // up to the CR
  loop_.Run_For(30ms);
  EXPECT_TRUE(log_.empty());
  ASSERT_TRUE(pty_.Write("\n"));
  ASSERT_TRUE(Run_Until_Events(1));
  EXPECT_EQ(log_, std::vector<std::string>{"NewReading:" + std::to_string(gps_->Latitude())});
  EXPECT_EQ(Label("LastSentence"), Simulator);
  EXPECT_EQ(Label("txtLatitude"), " 35.7339");
}

TEST_F(GPS_Serial, TwoSentencesInOneWriteAreBothDecodedInOrder) {
  ASSERT_TRUE(pty_.Write("noise" + Fix_Line + "no dollar here\n" + Fix_B_Line));
  ASSERT_TRUE(Run_Until_Events(2));
  // Time for a third event to show up, should the line without a dollar have been decoded.
  loop_.Run_For(20ms);
  EXPECT_EQ(log_, (std::vector<std::string>{"NewReading:" + std::to_string(35.7338638f),
                                            "NewReading:" + std::to_string(10.5f)}));
  EXPECT_EQ(Label("txtLatitude"), " 10.5000");
}

TEST_F(GPS_Serial, LfOnlyLinesWork) {
  ASSERT_TRUE(pty_.Write(std::string(Simulator) + "\n"));
  ASSERT_TRUE(Run_Until_Events(1));
}

TEST_F(GPS_Serial, CommPortWrittenWhileOpenReopensOnTheNewPort) {
  Pty_Pair second;
  ASSERT_TRUE(second.Ok());
  Serial_Ports::Assign(3, second.Slave_Path());
  // No second Enable follows: writing the number alone has to close the old port and open the new
  // one.
  gps_->Set_CommPort(3);
  EXPECT_TRUE(Window()->Port_Open());
  EXPECT_EQ(Label("label_COM_ID"), "COM3:");
  EXPECT_TRUE(Shown("Button_Disable"));
  ASSERT_TRUE(pty_.Write(Fix_Line));  // the old port is no longer read
  ASSERT_TRUE(second.Write(Fix_B_Line));
  ASSERT_TRUE(Run_Until_Events(1));
  // A reading from the old port would get time to arrive here and add a second entry to the log.
  loop_.Run_For(30ms);
  EXPECT_EQ(log_, std::vector<std::string>{"NewReading:" + std::to_string(10.5f)});
}

TEST_F(GPS_Serial, SettingsWrittenWhileOpenReopenWithTheNewLineSettings) {
  gps_->Set_Settings("9600,N,8,1");
  EXPECT_TRUE(Window()->Port_Open());
  // Read from the terminal itself, so this proves that the speed reached the device and not just
  // the property.
  EXPECT_EQ(pty_.Line_Speed(), B9600);
  gps_->Set_Settings("9600,Q,8,1");  // refused: the old settings stay, the port stays open
  EXPECT_EQ(gps_->Settings(), "9600,N,8,1");
  EXPECT_TRUE(Window()->Port_Open());
}

TEST_F(GPS_Serial, DisableClosesThePortAndShowsEnable) {
  gps_->Disable();
  EXPECT_FALSE(Window()->Port_Open());
  EXPECT_TRUE(Shown("Button_Enable"));
  ASSERT_TRUE(pty_.Write(Fix_Line));
  loop_.Run_For(30ms);
  EXPECT_TRUE(log_.empty());
}

TEST_F(GPS_Serial, AVanishingDeviceClosesQuietlyAndBringsNoDataLater) {
  ASSERT_TRUE(pty_.Write(Fix_Line));
  ASSERT_TRUE(Run_Until_Events(1));
  clock_.Advance(20);  // the sentence came at 0 s of the clock
  pty_.Close_Master();
  // The window learns of the lost device only while the loop runs, so the loop turns until the
  // port is closed.
  EXPECT_TRUE(loop_.Run_Until([&] { return !Window()->Port_Open(); }, 3s));
  EXPECT_TRUE(Shown("Button_Enable"));
  EXPECT_FALSE(Shown("Button_Disable"));
  // 20 + 54 = 74 s since the sentence: still one second short, and the log holds just the fix, so
  // closing the port raised no event.
  clock_.Advance(54);
  EXPECT_EQ(log_.size(), 1u);
  clock_.Advance(1);  // the tick at 75 s counts 75 s of silence
  EXPECT_EQ(log_.back(), "NoData");
  EXPECT_EQ(Label("text_Locked"), "--");
}

TEST_F(GPS_Serial, APortThatCannotOpenStaysClosedWithoutErrorAndReportsNoData) {
  Serial_Ports::Assign(4, "/nonexistent/ttyGPS");
  auto other = GPS::Create();
  // Logs into the same list as gps_, which is why two NoData entries are expected below.
  Watch(other);
  other->Set_CommPort(4);
  EXPECT_NO_THROW(other->Enable());
  auto window = Receiver_Window_Of(Object_Ref(other)).As<detail::Receiver_Window>();
  EXPECT_FALSE(window->Port_Open());
  EXPECT_TRUE(window->Find_Control("Button_Enable")->Visible());
  clock_.Advance(75);
  // Both objects were loaded at the same moment and heard nothing since.
  EXPECT_EQ(log_, (std::vector<std::string>{"NoData", "NoData"}));
}

TEST_F(GPS_Serial, AReleasedGPSHandsItsPortToTheNext) {
  auto next = GPS::Create();
  next->Set_CommPort(2);
  // gps_ still holds the device, so this attempt leaves the port closed and raises nothing.
  next->Enable();
  auto next_window = Receiver_Window_Of(Object_Ref(next)).As<detail::Receiver_Window>();
  EXPECT_FALSE(next_window->Port_Open()) << "the device is still in use";
  gps_.reset();
  // The loop does not run between the release and this call, so the reset itself must have closed
  // the port for the retry to succeed.
  next->Enable();
  EXPECT_TRUE(next_window->Port_Open());
  int fixes = 0;
  // Counts in its own variable rather than log_, so an entry in log_ could come only from the
  // released object.
  next->Connect({[&](auto&) { ++fixes; }, {}, {}});
  ASSERT_TRUE(pty_.Write(Fix_Line));
  EXPECT_TRUE(loop_.Run_Until([&] { return fixes == 1; }, 3s));
  EXPECT_TRUE(log_.empty());  // the released object raises nothing
}

}  // namespace
}  // namespace morvek::test
