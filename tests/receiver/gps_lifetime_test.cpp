// How a GPS object ends, on a real pseudo-terminal: a sink that holds its GPS does not
// keep it alive, a GPS released on another thread is ended by its own thread's loop,
// members called on a wrong thread are refused, and a GPS that outlives its thread ends
// where it is released. In each case the port is closed when the object is gone.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "common/names.hpp"
#include "morvek/error.hpp"
#include "morvek/gps.hpp"
#include "morvek/message_loop.hpp"
#include "morvek/serial_ports.hpp"
#include "receiver/receiver_fixture.hpp"
#include "receiver/receiver_window.hpp"
#include "support/expect_error.hpp"
#include "support/pty_pair.hpp"

namespace morvek::test {
namespace {

using namespace std::chrono_literals;

constexpr std::int16_t Port_Number = 5;
const std::string Fix_Line = std::string(Simulator) + "\r\n";

// A host object that hears NewReading by member name and may hold the GPS it listens to.
class Counting_Sink : public Object {
 public:
  Counting_Sink(int& fixes, Object_Ref gps = {}) : gps_(std::move(gps)), fixes_(fixes) {}
  Variant Invoke(std::string_view member, Invoke_Kind, Args&) override {
    if (!detail::Equal_Ignoring_Case(member, "NewReading")) Raise(error_number::Member_Not_Found);
    ++fixes_;
    return {};
  }

 private:
  Object_Ref gps_;
  int& fixes_;
};

// The same in C++: a host class that owns its GPS and connects its own handlers.
struct Tracker : std::enable_shared_from_this<Tracker> {
  Tracker(std::shared_ptr<GPS> gps, int& fixes) : gps(std::move(gps)), fixes(fixes) {}
  void Start() {
    gps->Connect(weak_from_this(), {[this](auto&) { ++fixes; }, {}, {}});
  }
  std::shared_ptr<GPS> gps;
  int& fixes;
};

class GPS_Lifetime : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty_.Ok());
    Serial_Ports::Assign(Port_Number, pty_.Slave_Path());
  }
  void TearDown() override { Serial_Ports::Clear(); }

  std::shared_ptr<GPS> Open_GPS() {
    auto gps = GPS::Create();
    gps->Set_CommPort(Port_Number);
    gps->Enable();
    EXPECT_TRUE(Port_Held());
    return gps;
  }
  // Whether some port object still holds the device (an open port keeps it locked).
  bool Port_Held() const {
    int fd = ::open(pty_.Slave_Path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
  }
  // Whether the loop has no watch or timer left from the GPS objects of the test.
  bool Loop_Is_Back() const {
    return loop_.Watch_Count() == watches_ && loop_.Timer_Count() == timers_;
  }

  Pty_Pair pty_;
  Message_Loop& loop_ = Message_Loop::Current();
  std::size_t watches_ = loop_.Watch_Count(), timers_ = loop_.Timer_Count();
};

TEST_F(GPS_Lifetime, ASinkThatHoldsItsGPSDoesNotKeepItAlive) {
  using Connector = std::function<std::shared_ptr<void>(const std::shared_ptr<GPS>&, int&)>;
  Connector by_name = [](const std::shared_ptr<GPS>& gps, int& fixes) {
    auto sink = std::make_shared<Counting_Sink>(fixes, Object_Ref(gps));
    Connect_Events(Object_Ref(gps), Object_Ref(sink));
    return std::shared_ptr<void>(sink);
  };
  Connector typed = [](const std::shared_ptr<GPS>& gps, int& fixes) {
    auto tracker = std::make_shared<Tracker>(gps, fixes);
    tracker->Start();
    return std::shared_ptr<void>(tracker);
  };
  for (const Connector& connect : {by_name, typed}) {
    int fixes = 0;
    std::weak_ptr<GPS> weak;
    {
      std::shared_ptr<GPS> gps = Open_GPS();
      weak = gps;
      std::shared_ptr<void> sink = connect(gps, fixes);
      ASSERT_TRUE(pty_.Write(Fix_Line));
      ASSERT_TRUE(loop_.Run_Until([&] { return fixes == 1; }, 3s));
    }  // the host drops the GPS and the sink that holds it
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(Port_Held());
    EXPECT_TRUE(Loop_Is_Back());
  }
}

TEST_F(GPS_Lifetime, ASinkIsHeardOnlyWhileTheHostKeepsIt) {
  auto gps = Open_GPS();
  int kept_fixes = 0, dropped_fixes = 0;
  auto kept = std::make_shared<Counting_Sink>(kept_fixes);
  Connect_Events(Object_Ref(gps), Object_Ref(kept));
  Connect_Events(Object_Ref(gps), Object_Ref(std::make_shared<Counting_Sink>(dropped_fixes)));
  ASSERT_TRUE(pty_.Write(Fix_Line + Fix_Line));
  EXPECT_TRUE(loop_.Run_Until([&] { return kept_fixes == 2; }, 3s));
  EXPECT_EQ(dropped_fixes, 0);
  Expect_Error(error_number::Object_Not_Set, [&] { gps->Connect(std::weak_ptr<int>(), {}); });
}

TEST_F(GPS_Lifetime, AGPSReleasedOnAnotherThreadIsEndedByItsOwnersLoop) {
  int fixes = 0;
  auto gps = Open_GPS();
  gps->Connect({[&](auto&) { ++fixes; }, {}, {}});
  std::thread([gps = std::move(gps)]() mutable { gps.reset(); }).join();
  // Data waits on the descriptor that the owner's loop still polls.
  ASSERT_TRUE(pty_.Write(Fix_Line));
  EXPECT_TRUE(loop_.Run_Until([&] { return Loop_Is_Back(); }, 3s));
  EXPECT_FALSE(Port_Held());
  loop_.Run_For(20ms);
  EXPECT_EQ(fixes, 0);
}

TEST_F(GPS_Lifetime, MembersCalledOnAnotherThreadRaiseFiveAndTouchNothing) {
  auto gps = GPS::Create();
  Object_Ref by_name(gps);
  auto window = Receiver_Window_Of(by_name).As<detail::Receiver_Window>();
  Object_Ref control(window->Find_Control("txtLatitude"));
  const std::vector<std::function<void()>> calls = {
      [&] { gps->Enable(); },
      [&] { gps->Latitude(); },
      [&] { gps->Set_CommPort(Port_Number); },
      [&] { gps->Current_Reading(); },
      [&] { gps->Connect({}); },
      [&] { gps->Disconnect(1); },
      [&] { by_name.Call("Show_GUI"); },
      [&] { by_name.Put("Mode", Variant(std::int32_t{1})); },
      [&] { Connect_Events(by_name, Object_Ref(window)); },
      [&] { Object_Ref(window).Get("Caption"); },
      [&] { control.Get("Caption"); },
  };
  std::thread([&] {
    for (std::size_t i = 0; i < calls.size(); ++i) {
      try {
        calls[i]();
        ADD_FAILURE() << "call " << i << " raised nothing";
      } catch (const Error& e) {
        EXPECT_EQ(e.Number(), error_number::Invalid_Procedure_Call) << i;
        EXPECT_EQ(e.Source(), "Morvek.GPS") << i;
        EXPECT_EQ(e.Description(), "The object belongs to another thread") << i;
      }
    }
    EXPECT_EQ(Message_Loop::Existing(), nullptr) << "no loop was made or used on this thread";
  }).join();
  EXPECT_FALSE(window->Loaded());
  EXPECT_EQ(gps->Mode(), GPS_MODE_NORMAL);
  gps->Set_CommPort(Port_Number);
  gps->Enable();
  EXPECT_TRUE(Port_Held());
}

TEST_F(GPS_Lifetime, AGPSThatOutlivesItsThreadEndsWhereItIsReleased) {
  std::shared_ptr<GPS> gps;
  std::thread([&] { gps = Open_GPS(); }).join();
  EXPECT_TRUE(Port_Held());
  Expect_Error(error_number::Invalid_Procedure_Call, [&] { gps->Disable(); });
  gps.reset();
  EXPECT_FALSE(Port_Held());
}

}  // namespace
}  // namespace morvek::test
