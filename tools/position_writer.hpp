#pragma once
// Group commit of the positions field units send: each position becomes a reading in
// GPS_READINGS and a geocoded event in GEOCODED_EVENTS that points at it, the same rows
// an event's Save writes. One thread writes them in batches: it takes every position
// that waits (up to a batch's worth), inserts the readings and the events with a few
// multi-row statements in one transaction, commits, and only then tells each request
// that its positions are durable. A request is acknowledged only after its batch
// committed; when a batch fails, none of it is written and every request in it learns
// why (a unit then sends again). The positions of one request always go into one batch,
// so a request is written whole or not at all.
//
// Workload: thousands of small requests a second from many units at once, each waiting
// for its acknowledgement; a batch costs the same few round trips to the database
// whether it holds one position or a thousand, so waiting requests share the cost of a
// commit.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "morvek/fix.hpp"

namespace morvek::tool {

// A position to write: the event's values and its reading's fix. What the fix leaves
// unknown of the six values every reading has is written as a new reading holds it;
// unknown extras are Null.
struct Pending_Position {
  std::string observer;
  std::int16_t event_type = 1;
  std::string name;  // the event's name: the fix time as ISO 8601 text
  std::string notes;
  Fix fix;
};

struct Write_Outcome {
  bool durable = false;
  std::string why;  // when not durable: the database's reason, or "busy"
};

class Position_Writer {
 public:
  struct Limits {
    std::size_t most_per_batch = 1000;  // positions in one transaction
    std::size_t most_waiting = 100000;  // positions queued before requests are refused
    // Writers, each with its own connection: while one commits, the next gathers its
    // batch. One on SQLite, whose writers take turns anyway.
    std::size_t writers = 2;
  };

  // Opens `connection_string` on the writer's thread; Failure when it cannot be opened.
  Position_Writer(std::string connection_string, Limits limits);
  // Writes what is queued, then ends the thread.
  ~Position_Writer();
  Position_Writer(const Position_Writer&) = delete;
  Position_Writer& operator=(const Position_Writer&) = delete;

  // Queues `positions` and waits until they are durable or their batch failed. Returns
  // at once, not durable, when the queue is full or the writer stops.
  Write_Outcome Write(std::vector<Pending_Position> positions);
  // Queues `positions` without waiting for them; when the queue is full, waits for room
  // (up to `patience`) and returns false if none came.
  bool Submit(std::vector<Pending_Position> positions, std::chrono::milliseconds patience);
  // Writes what is queued and ends the thread (the destructor does this too).
  void Stop();

  std::uint64_t Positions_Written() const noexcept { return written_; }
  std::uint64_t Batches_Written() const noexcept { return batches_; }
  std::uint64_t Batches_Failed() const noexcept { return failed_; }

 private:
  struct Request {
    std::vector<Pending_Position> positions;
    std::promise<Write_Outcome> done;
    bool waited_for = false;
  };
  bool Queue(Request& request, std::chrono::milliseconds patience);
  void Run(std::promise<std::string> opened);

  const std::string connection_string_;
  const Limits limits_;
  std::mutex mutex_;
  std::condition_variable work_, room_;
  std::deque<Request> queue_;
  std::size_t queued_positions_ = 0;
  bool stopping_ = false;
  std::atomic<std::uint64_t> written_{0}, batches_{0}, failed_{0};
  std::vector<std::thread> threads_;
};

}  // namespace morvek::tool
