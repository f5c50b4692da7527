// morvek monitor on an X server of the test's own: "Hide This Window" hides the window,
// and SIGUSR1 brings it back (before, only Ctrl-C ended a monitor whose window was gone).

#include <signal.h>

#include <chrono>
#include <thread>

#include "support/pty_pair.hpp"
#include "tool_fixture.hpp"
// Xlib last: its macros must not meet the other headers.
#include "monitor/monitor_x_server.hpp"

namespace morvek::test {
namespace {

using namespace std::chrono_literals;

// The id of the visible "GPS Monitor" window, or "" when none shows.
std::string Visible_Monitor() {
  return Shell("xdotool search --onlyvisible --name '^GPS Monitor$' | head -n 1").value_or("");
}

bool Eventually(const std::function<bool()>& done) {
  for (auto until = std::chrono::steady_clock::now() + 10s;
       std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(50ms))
    if (done()) return true;
  return false;
}

TEST(Morvek_Monitor_Window, AHiddenWindowShowsAgainOnSigusr1) {
  Xvfb_Server server;
  if (server.Name().empty()) GTEST_SKIP() << "no Xvfb server could start";
  if (!Shell("command -v xdotool")) GTEST_SKIP() << "xdotool is not installed";
  Scoped_Env display("DISPLAY", server.Name().c_str());
  Pty_Pair receiver;
  ASSERT_TRUE(receiver.Ok());
  Tool_Process monitor({"monitor", "--device", receiver.Slave_Path(), "--seconds", "60"});
  ASSERT_TRUE(monitor.Wait_For_Err("a hidden window shows again with kill -USR1 ", 10s));
  // Under the address sanitizer the loader looks for the window's library from the
  // sanitizer's own runtime, which does not know the build tree.
  if (monitor.Wait_For_Err("cannot load the monitor library", 0s))
    GTEST_SKIP() << "the monitor library does not load in this build";
  std::string xid;
  ASSERT_TRUE(Eventually([&] { return !(xid = Visible_Monitor()).empty(); }));
  // The button "Hide This Window", at its place in the window.
  ASSERT_TRUE(Shell("xdotool mousemove --window " + xid + " 676 116 click 1"));
  ASSERT_TRUE(Eventually([] { return Visible_Monitor().empty(); }));
  monitor.Signal(SIGUSR1);
  EXPECT_TRUE(Eventually([] { return !Visible_Monitor().empty(); }));
  monitor.Signal(SIGINT);
  Tool_Result r = monitor.Finish();
  EXPECT_EQ(r.status, 0) << r.err;
}

}  // namespace
}  // namespace morvek::test
