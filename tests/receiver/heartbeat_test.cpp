// The heartbeat: the no-data report and its timing, the simulator, and the mode rules.

#include <gtest/gtest.h>

#include "receiver/receiver_fixture.hpp"

namespace morvek::test {
namespace {

using Heartbeat = Receiver_Fixture;

// Seconds after the load at which each NoData came, over `seconds` of manual time.
std::vector<int> No_Data_Times(Manual_Clock& clock, std::vector<std::string>& events, int seconds) {
  // Moves the clock one second at a time and looks only at events added in that step, so each
  // NoData can be given its exact second. A single large Advance would lose the times.
  std::vector<int> times;
  for (int t = 1; t <= seconds; ++t) {
    std::size_t before = events.size();
    clock.Advance(1);
    for (std::size_t i = before; i < events.size(); ++i)
      if (events[i] == "NoData") times.push_back(t);
  }
  return times;
}

// The heartbeat ticks every 15 s and reports only after more than 60 s of silence: at 60 s it is
// not yet enough, at 75 s it is. Each report starts the wait again, hence the same spacing
// afterwards.
TEST_F(Heartbeat, SilenceAfterLoadReportsNoDataAt75sThenEvery75s) {
  EXPECT_EQ(No_Data_Times(clock_, events_, 300), (std::vector<int>{75, 150, 225, 300}));
  EXPECT_EQ(Value_Labels(), No_Data_Labels);
}

TEST_F(Heartbeat, FirstNoDataComes61To75sAfterTheLastSentence) {
  struct Case {
    int sentence_at, no_data_at;
  };
  // A sentence at 44 s is 61 s old at the tick at 105 s, which reports. One at 45 s is exactly 60
  // s old at that tick, so the report waits for 120 s, the longest gap of 75 s.
  for (Case c : {Case{20, 90}, Case{44, 105}, Case{45, 120}, Case{59, 120}}) {
    auto window = detail::Receiver_Window::Create();
    std::vector<int> no_data;
    Manual_Clock local(50000.0);
    // Installed before Ensure_Loaded, so that this window's heartbeat runs on the local clock from
    // its first tick.
    Message_Loop::Use_Clock(&local);
    int now = 0;
    window->Set_Events({{}, {}, [&] { no_data.push_back(now); }});
    window->Ensure_Loaded();
    // The loop counts in the variable the handler captured, so the handler records the second in
    // which it fires. The limit of 200 turns a missing report into a failed assertion instead of
    // an endless loop.
    for (now = 1; now <= 200 && no_data.empty(); ++now) {
      local.Advance(1);
      if (now == c.sentence_at) window->Parse_Sentence("$GPGSA,A,3,,,,,,,,,,,,,1.0,1.0,1.0*30");
    }
    ASSERT_EQ(no_data.size(), 1u) << "sentence at " << c.sentence_at;
    EXPECT_EQ(no_data[0], c.no_data_at) << "sentence at " << c.sentence_at;
    int gap = c.no_data_at - c.sentence_at;
    EXPECT_TRUE(gap >= 61 && gap <= 75) << gap;
    // The local clock dies at the end of this pass, so the fixture's clock must be back in place
    // first.
    Message_Loop::Use_Clock(&clock_);
  }
}

// 300 s hold 300 / 15 = 20 ticks, each raising one fix.
TEST_F(Heartbeat, SimulatorRaisesTheFixedFixEvery15sAndNeverNoData) {
  window_->Set_Mode(1);
  clock_.Advance(300);
  EXPECT_EQ(events_, std::vector<std::string>(20, "NewReading"));
  EXPECT_EQ(Value_Labels(), Simulator_Labels);
  EXPECT_EQ(Label("LastSentence"), "No Data");  // the simulator's sentence is not framed
}

TEST_F(Heartbeat, ModeTwoBehavesAsNormal) {
  window_->Set_Mode(2);
  clock_.Advance(75);
  EXPECT_EQ(events_, std::vector<std::string>{"NoData"});
}

// The tick at 15 s has already passed in normal mode. Changing the mode at 20 s neither raises a
// fix at once nor moves the next tick.
TEST_F(Heartbeat, SwitchingModeTakesEffectAtTheNextTick) {
  clock_.Advance(20);
  window_->Set_Mode(1);
  clock_.Advance(9);
  EXPECT_TRUE(events_.empty());
  clock_.Advance(1);  // the tick at 30 s
  EXPECT_EQ(events_, std::vector<std::string>{"NewReading"});
}

// Unlike a close request, which only hides the window, Close removes its timer, so even 300 s of
// silence report nothing.
TEST_F(Heartbeat, ClosingTheWindowStopsTheHeartbeat) {
  std::size_t timers = Message_Loop::Current().Timer_Count();
  window_->Close();
  EXPECT_EQ(Message_Loop::Current().Timer_Count(), timers - 1);
  clock_.Advance(300);
  EXPECT_TRUE(events_.empty());
}

}  // namespace
}  // namespace morvek::test
