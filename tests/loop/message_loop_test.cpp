// The per-thread message loop: descriptor watches, timers on the real and the manual
// clock, Quit, and the toolkit wait-step hook.

#include "morvek/message_loop.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

namespace morvek {
namespace {

using namespace std::chrono_literals;

// Owns both ends of a pipe, with -1 for an end that is not open. If pipe() fails both stay -1,
// which a test can assert on before using them. Copying one would close the same descriptors
// twice.
struct Pipe {
  int read_end = -1, write_end = -1;
  Pipe() {
    int fds[2];
    if (::pipe(fds) == 0) {
      read_end = fds[0];
      write_end = fds[1];
    }
  }
  ~Pipe() {
    if (read_end >= 0) ::close(read_end);
    if (write_end >= 0) ::close(write_end);
  }
};

// Installs the manual clock on this thread's loop before each test and takes it out before the
// clock member is destroyed. The loop itself is shared by the tests on the thread, so each has to
// remove the timers it added.
class Manual_Clock_Test : public ::testing::Test {
 protected:
  void SetUp() override { Message_Loop::Use_Clock(&clock_); }
  void TearDown() override { Message_Loop::Use_Clock(nullptr); }
  Manual_Clock clock_{36892.0};
  Message_Loop& loop_ = Message_Loop::Current();
};

TEST_F(Manual_Clock_Test, AdvanceFiresEveryDueTickInOrderWithTheClockAtTheTick) {
  std::vector<std::pair<char, std::int64_t>> fired;
  auto a = loop_.Add_Timer(15000ms, [&] { fired.emplace_back('a', clock_.Elapsed_Ms()); });
  auto b = loop_.Add_Timer(10000ms, [&] { fired.emplace_back('b', clock_.Elapsed_Ms()); });
  clock_.Advance(30);
  // Timers repeat at multiples of their interval, and each callback sees its own due time, not the
  // 30000 the advance ends at. At 30000 both are due, and the timer added first runs first.
  std::vector<std::pair<char, std::int64_t>> expected = {
      {'b', 10000}, {'a', 15000}, {'b', 20000}, {'a', 30000}, {'b', 30000}};
  EXPECT_EQ(fired, expected);
  EXPECT_EQ(clock_.Elapsed_Ms(), 30000);
  // The callbacks hold references to locals of this test, so they must be gone before it returns.
  loop_.Remove_Timer(a);
  loop_.Remove_Timer(b);
}

TEST_F(Manual_Clock_Test, SeventyFiveSecondsOfTicksTakeNoRealTime) {
  int ticks = 0;
  auto id = loop_.Add_Timer(15000ms, [&] { ++ticks; });
  auto start = std::chrono::steady_clock::now();
  // One millisecond short of the interval nothing fires. The next 0.001 completes it, and 60 more
  // seconds bring the total to 75, the fifth multiple of 15.
  clock_.Advance(14.999);
  EXPECT_EQ(ticks, 0);
  clock_.Advance(0.001);
  EXPECT_EQ(ticks, 1);
  clock_.Advance(60);
  EXPECT_EQ(ticks, 5);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  loop_.Remove_Timer(id);
}

TEST_F(Manual_Clock_Test, ATimerRemovedFromInsideItsOwnTickStops) {
  int ticks = 0;
  // Captured by reference because the id is known only after Add_Timer returns. No tick can come
  // before that, since this clock moves only in Advance.
  Message_Loop::Timer_Id id = 0;
  id = loop_.Add_Timer(1000ms, [&] {
    ++ticks;
    loop_.Remove_Timer(id);
  });
  clock_.Advance(10);
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(loop_.Timer_Count(), 0u);
}

TEST_F(Manual_Clock_Test, NowIsALocalDateSerialToTheWholeSecond) {
  EXPECT_DOUBLE_EQ(loop_.Now(), 36892.0);
  clock_.Advance(90.7);
  // The 0.7 is dropped: 90 whole seconds are 90 / 86400 of a day.
  EXPECT_DOUBLE_EQ(loop_.Now(), 36892.0 + 90.0 / 86400.0);
}

TEST_F(Manual_Clock_Test, RunForDoesNotFireManualTimers) {
  int ticks = 0;
  auto id = loop_.Add_Timer(1ms, [&] { ++ticks; });
  // Twenty real milliseconds pass, but a timer on the manual clock waits for Advance.
  loop_.Run_For(20ms);
  EXPECT_EQ(ticks, 0);
  loop_.Remove_Timer(id);
}

TEST(Message_Loop, ClockDestroyedWhileInstalledRemovesItself) {
  {
    Manual_Clock clock;
    Message_Loop::Use_Clock(&clock);
    EXPECT_EQ(Message_Loop::Current().Clock(), &clock);
  }
  // The loop keeps a plain pointer to the clock, which would dangle if destruction did not clear
  // it.
  EXPECT_EQ(Message_Loop::Current().Clock(), nullptr);
}

TEST(Message_Loop, RealTimersFireWhileTheLoopRuns) {
  Message_Loop& loop = Message_Loop::Current();
  int ticks = 0;
  auto id = loop.Add_Timer(5ms, [&] { ++ticks; });
  // Run_Until returns true once the condition holds; the two seconds only bound a failing run.
  EXPECT_TRUE(loop.Run_Until([&] { return ticks >= 3; }, 2s));
  loop.Remove_Timer(id);
}

TEST(Message_Loop, WatchedDescriptorNotifiesWhenReadableAndStopsWhenUnwatched) {
  Message_Loop& loop = Message_Loop::Current();
  Pipe pipe;
  ASSERT_GE(pipe.read_end, 0);
  std::string got;
  Message_Loop::Watch_Id id = loop.Watch_Fd(pipe.read_end, [&](unsigned events) {
    EXPECT_TRUE(events & Fd_Readable);
    char buf[16];
    // Reading empties the pipe, which would otherwise stay readable and trigger the callback
    // again.
    ssize_t n = ::read(pipe.read_end, buf, sizeof buf);
    if (n > 0) got.append(buf, static_cast<std::size_t>(n));
  });
  ASSERT_EQ(::write(pipe.write_end, "abc", 3), 3);
  EXPECT_TRUE(loop.Run_Until([&] { return got == "abc"; }, 2s));
  loop.Unwatch(id);
  ASSERT_EQ(::write(pipe.write_end, "d", 1), 1);
  // The "d" is still unread, so a watch left in place would have delivered it during this time.
  loop.Run_For(20ms);
  EXPECT_EQ(got, "abc");
}

TEST(Message_Loop, HangupIsReported) {
  Message_Loop& loop = Message_Loop::Current();
  Pipe pipe;
  ::close(pipe.write_end);
  // Keeps the destructor from closing the same number again, which might by then belong to another
  // descriptor.
  pipe.write_end = -1;
  unsigned seen = 0;
  auto id = loop.Watch_Fd(pipe.read_end, [&](unsigned events) { seen |= events; });
  EXPECT_TRUE(loop.Run_Until([&] { return (seen & Fd_Hangup) != 0; }, 2s));
  loop.Unwatch(id);
}

TEST(Message_Loop, QuitEndsRunForEarly) {
  Message_Loop& loop = Message_Loop::Current();
  auto id = loop.Add_Timer(5ms, [&] { loop.Quit(); });
  auto start = std::chrono::steady_clock::now();
  loop.Run_For(5s);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  loop.Remove_Timer(id);
}

TEST(Message_Loop, EachThreadHasItsOwnLoop) {
  Message_Loop* main_loop = &Message_Loop::Current();
  Message_Loop* other = nullptr;
  // The join makes the pointer ready to read. Its thread has ended, so it may be compared but not
  // dereferenced.
  std::thread([&] { other = &Message_Loop::Current(); }).join();
  EXPECT_NE(other, main_loop);
  EXPECT_NE(other, nullptr);
}

// A stand-in for a GUI toolkit: it waits with poll-less sleeps and sees every dispatch.
class Recording_Wait_Step : public Wait_Step {
 public:
  void Wait(std::span<Fd_Wait> fds, std::chrono::milliseconds timeout) override {
    ++waits;
    // The loop dispatches from these flags, so even a descriptor of -1 gets its callback.
    for (Fd_Wait& f : fds) f.ready = Fd_Readable;  // pretends every descriptor is ready
    if (fds.empty()) std::this_thread::sleep_for(std::min(timeout, 1ms));
  }
  void After_Dispatch() override { ++dispatches; }
  int waits = 0, dispatches = 0;
};

TEST(Message_Loop, WaitStepReplacesPollAndSeesEveryDispatch) {
  Message_Loop& loop = Message_Loop::Current();
  Recording_Wait_Step step;
  loop.Set_Wait_Step(&step);
  int called = 0;
  // poll ignores negative descriptors, so calls to this watch can only come from the wait step.
  auto id = loop.Watch_Fd(-1, [&](unsigned) { ++called; });
  loop.Run_Until([&] { return called >= 2; }, 2s);
  loop.Unwatch(id);
  {
    Manual_Clock clock;
    Message_Loop::Use_Clock(&clock);
    auto timer = loop.Add_Timer(1000ms, [] {});
    clock.Advance(2);
    loop.Remove_Timer(timer);
  }
  loop.Set_Wait_Step(nullptr);
  EXPECT_GE(step.waits, 2);
  // The watch is gone before the clock advances. Two seconds then fire the one-second timer twice,
  // and those ticks, run by Advance rather than by a wait, are reported as well.
  EXPECT_EQ(step.dispatches, called + 2);
}

}  // namespace
}  // namespace morvek
