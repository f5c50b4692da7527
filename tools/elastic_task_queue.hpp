#pragma once
// The threads of an HTTP listener whose requests wait (a position is acknowledged only
// once its batch is on disk, so its handler waits for the batch): a pool that starts
// small and adds a thread whenever every thread is busy, up to `most`. Beyond that, new
// connections wait their turn. cpp-httplib's own pool has a fixed number of threads, and
// a connection kept alive holds its thread, so a fixed pool either wastes threads or
// makes every unit beyond its size wait for a connection to close.

#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace morvek::tool {

class Elastic_Task_Queue final : public httplib::TaskQueue {
 public:
  Elastic_Task_Queue(std::size_t first, std::size_t most);
  ~Elastic_Task_Queue() override;
  Elastic_Task_Queue(const Elastic_Task_Queue&) = delete;
  Elastic_Task_Queue& operator=(const Elastic_Task_Queue&) = delete;

  void enqueue(std::function<void()> task) override;
  // Runs what is queued, then ends every thread.
  void shutdown() override;

 private:
  void Work();
  void Add_Thread();  // with mutex_ held

  const std::size_t most_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
  std::vector<std::thread> threads_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

}  // namespace morvek::tool
