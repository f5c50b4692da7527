// Work posted to a loop from other threads: it wakes the loop and runs on the loop's own
// thread in order; a loop that ends drops what is queued, and a handle to an ended loop
// refuses work, without running it in either case.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "morvek/message_loop.hpp"

namespace morvek {
namespace {

using namespace std::chrono_literals;

TEST(Loop_Post, WorkFromOtherThreadsWakesTheLoopAndRunsOnItsThreadInOrder) {
  Message_Loop& loop = Message_Loop::Current();
  Loop_Handle handle = loop.Handle();
  EXPECT_TRUE(handle.Is_Current());
  std::vector<int> ran;
  std::vector<std::thread::id> threads;
  std::thread poster([&] {
    EXPECT_FALSE(handle.Is_Current());
    std::this_thread::sleep_for(50ms);  // the loop is waiting by now, with no timer due
    for (int i = 0; i < 100; ++i) {
      EXPECT_TRUE(handle.Post([&, i] {
        ran.push_back(i);
        threads.push_back(std::this_thread::get_id());
      }));
    }
  });
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(loop.Run_Until([&] { return ran.size() == 100; }, 20s));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  poster.join();
  std::vector<int> expected(100);
  for (int i = 0; i < 100; ++i) expected[i] = i;
  EXPECT_EQ(ran, expected);
  EXPECT_EQ(threads, std::vector<std::thread::id>(100, std::this_thread::get_id()));

  // Work posted from inside posted work runs at a later pass; a throwing callback leaves
  // the loop and loses none of the work queued behind it.
  ran.clear();
  loop.Post([&] {
    ran.push_back(1);
    loop.Post([&] { ran.push_back(3); });
  });
  loop.Post([] { throw std::runtime_error("handler failed"); });
  loop.Post([&] { ran.push_back(2); });
  EXPECT_THROW(loop.Run_For(1s), std::runtime_error);
  EXPECT_TRUE(loop.Run_Until([&] { return ran.size() == 3; }, 2s));
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST(Loop_Post, AnEndedLoopDropsQueuedWorkAndRefusesMoreWithoutRunningIt) {
  auto token = std::make_shared<int>(0);
  std::atomic<int> runs = 0;
  Loop_Handle handle;
  std::thread owner([&] {
    handle = Message_Loop::Current().Handle();
    // Queued, but the thread ends without running its loop again.
    EXPECT_TRUE(handle.Post([token, &runs] { ++runs; }));
  });
  owner.join();
  EXPECT_EQ(token.use_count(), 1) << "the queued work was destroyed with the loop";
  EXPECT_FALSE(handle.Is_Current());
  EXPECT_FALSE(handle.Post([token, &runs] { ++runs; }));
  EXPECT_EQ(token.use_count(), 1) << "refused work is destroyed by the poster";
  EXPECT_FALSE(Loop_Handle().Post([&runs] { ++runs; }));
  EXPECT_FALSE(Loop_Handle().Is_Current());
  EXPECT_EQ(runs, 0);
}

}  // namespace
}  // namespace morvek
