// The failure hook: reports reach the installed hook and nothing without one, a throwing
// hook is contained, and the hook may be replaced while other threads report.

#include "morvek/failure_hook.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace morvek {
namespace {

std::exception_ptr Failure(const char* text) {
  return std::make_exception_ptr(std::runtime_error(text));
}

TEST(Failure_Hook, ReportsReachTheInstalledHookAndNoneWithout) {
  Report_Failure(Failure("unheard"), "Test.None");  // no hook yet: nothing happens
  std::vector<std::string> heard;
  Set_Failure_Hook([&](std::exception_ptr failure, std::string_view where) {
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& e) {
      heard.push_back(std::string(where) + ": " + e.what());
    }
  });
  Report_Failure(Failure("first"), "Test.One");
  Report_Failure(nullptr, "Test.Empty");  // nothing failed
  EXPECT_EQ(heard, std::vector<std::string>{"Test.One: first"});

  Set_Failure_Hook([](std::exception_ptr, std::string_view) { throw std::logic_error("hook"); });
  EXPECT_NO_THROW(Report_Failure(Failure("second"), "Test.Two"));
  Set_Failure_Hook(nullptr);
  Report_Failure(Failure("third"), "Test.Three");
  EXPECT_EQ(heard.size(), 1u);
}

TEST(Failure_Hook, MayBeReplacedWhileOtherThreadsReport) {
  std::atomic<int> heard = 0;
  std::thread setter([&] {
    for (int i = 0; i < 2000; ++i) {
      if (i % 2 == 0) {
        Set_Failure_Hook([&](std::exception_ptr, std::string_view) { ++heard; });
      } else {
        Set_Failure_Hook(nullptr);
      }
    }
  });
  std::thread reporter([] {
    for (int i = 0; i < 2000; ++i) Report_Failure(Failure("busy"), "Test.Busy");
  });
  setter.join();
  reporter.join();
  Set_Failure_Hook(nullptr);
  EXPECT_LE(heard, 2000);
}

}  // namespace
}  // namespace morvek
