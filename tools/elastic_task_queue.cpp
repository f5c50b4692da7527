#include "elastic_task_queue.hpp"

#include <algorithm>
#include <system_error>

namespace morvek::tool {

Elastic_Task_Queue::Elastic_Task_Queue(std::size_t first, std::size_t most)
    : most_(std::max<std::size_t>(most, 1)) {
  std::lock_guard lock(mutex_);
  for (std::size_t i = 0; i < std::min(first, most_); ++i) Add_Thread();
}

Elastic_Task_Queue::~Elastic_Task_Queue() { shutdown(); }

void Elastic_Task_Queue::Add_Thread() {
  try {
    threads_.emplace_back(&Elastic_Task_Queue::Work, this);
  } catch (const std::system_error&) {
    // The system gives no more threads now: the task waits for one of those there are.
  }
}

void Elastic_Task_Queue::enqueue(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    // A thread that is idle now takes it; otherwise a new one, while there may be more.
    if (idle_ < tasks_.size() && threads_.size() < most_) Add_Thread();
  }
  ready_.notify_one();
}

void Elastic_Task_Queue::shutdown() {
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    threads.swap(threads_);
  }
  ready_.notify_all();
  for (std::thread& thread : threads) thread.join();
}

void Elastic_Task_Queue::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    ready_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
    --idle_;
    if (tasks_.empty()) return;  // stopping, and nothing left to run
    std::function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    lock.unlock();
    task();
    lock.lock();
  }
}

}  // namespace morvek::tool
