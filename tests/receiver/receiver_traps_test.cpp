// The receiver's silent traps hand what they swallow to the failure hook: port failures,
// refused values, and the exceptions of the host's own handlers and sinks inside decoding
// and heartbeat ticks. Without a hook the same failures stay silent.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/names.hpp"
#include "morvek/error.hpp"
#include "morvek/failure_hook.hpp"
#include "morvek/gps.hpp"
#include "morvek/message_loop.hpp"
#include "morvek/serial_ports.hpp"
#include "receiver/receiver_fixture.hpp"
#include "receiver/receiver_window.hpp"

namespace morvek::test {
namespace {

// A sink whose Unlocked fails with the library's own kind of error.
class Failing_Sink : public Object {
 public:
  Variant Invoke(std::string_view member, Invoke_Kind, Args&) override {
    if (detail::Equal_Ignoring_Case(member, "Unlocked"))
      throw Error(1001, "Host.Sink", "sink failed");
    Raise(error_number::Member_Not_Found);
  }
};

TEST(Receiver_Traps, EverySwallowedFailureReachesTheHookAndNoneLeaks) {
  Manual_Clock clock;
  Message_Loop::Use_Clock(&clock);
  Serial_Ports::Assign(6, "/nonexistent/ttyGPS");
  std::vector<std::pair<std::string, std::string>> heard;  // where, what
  auto gps = GPS::Create();
  gps->Connect({[](auto&) { throw std::runtime_error("NewReading handler failed"); },
                {},
                [] { throw std::runtime_error("NoData handler failed"); }});
  auto sink = std::make_shared<Failing_Sink>();
  Connect_Events(Object_Ref(gps), Object_Ref(sink));
  auto window = Receiver_Window_Of(Object_Ref(gps)).As<detail::Receiver_Window>();
  auto provoke = [&] {
    gps->Set_CommPort(6);  // accepted: nothing to hear
    gps->Enable();
    gps->Set_CommPort(17);
    gps->Set_Settings("4800,N,8");
    window->Parse_Sentence(Simulator);
    window->Parse_Sentence("$GPRMC,123456,V,,,,,,,010101,,");
    clock.Advance(75);
  };

  Set_Failure_Hook([&](std::exception_ptr failure, std::string_view where) {
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& e) {
      heard.emplace_back(where, e.what());
    }
  });
  EXPECT_NO_THROW(provoke());
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"GPS.Enable", "Cannot open /nonexistent/ttyGPS: No such file or directory"},
      {"GPS.CommPort", "Invalid port number"},
      {"GPS.Settings", "Invalid setting"},
      {"GPS.Parse_Sentence", "NewReading handler failed"},
      {"GPS.Parse_Sentence", "sink failed"},
      {"GPS.Heartbeat", "NoData handler failed"},
  };
  EXPECT_EQ(heard, expected);

  Set_Failure_Hook(nullptr);
  heard.clear();
  EXPECT_NO_THROW(provoke());
  EXPECT_TRUE(heard.empty());

  gps.reset();
  Serial_Ports::Clear();
  Message_Loop::Use_Clock(nullptr);
}

}  // namespace
}  // namespace morvek::test
