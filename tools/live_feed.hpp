#pragma once
// What a live page learns after it opened: the events saved into the database since,
// each as the JSON of one server-sent event. One thread polls the database (reading
// only) and keeps the newest messages in a bounded window; every page's stream waits on
// the feed for messages after the last one it has. Other sources of fixes (a network
// listener) publish into the same feed.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "event_selection.hpp"
#include "page_data.hpp"

namespace morvek::tool {

struct Feed_Message {
  std::int64_t id = 0;  // the event's identifier: pages ask for what follows it
  std::string json;
};

class Live_Feed {
 public:
  static constexpr std::size_t Window = 20000;  // messages kept for pages that lag

  Live_Feed();
  ~Live_Feed();
  Live_Feed(const Live_Feed&) = delete;
  Live_Feed& operator=(const Live_Feed&) = delete;

  // Polls `database` every `period` from `after` on, for the events `filter` selects;
  // `page` gives the colours and types of the first page (new ones get theirs).
  void Start_Polling(std::string database, Event_Filter filter, const Page_Data& page,
                     std::int64_t after, std::chrono::milliseconds period);
  void Stop();

  // Adds messages (in identifier order) and wakes the streams.
  void Publish(std::vector<Feed_Message> messages);

  enum class Wait_Result { Messages, Timeout, Too_Old, Stopped };
  // Waits up to `timeout` for messages after `after`: they are appended to `out`. Too_Old
  // when `after` fell out of the window (the page must load again).
  Wait_Result Wait_After(std::int64_t after, std::chrono::milliseconds timeout,
                         std::vector<Feed_Message>& out);

  // The identifier of the newest event the feed has seen.
  std::int64_t Last_Id() const;

 private:
  void Poll(std::string database, Event_Filter filter, std::chrono::milliseconds period);
  std::string Message_Of(const Event_Row& row);

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Feed_Message> window_;
  std::int64_t last_id_ = 0;
  std::int64_t oldest_ = 0;  // messages after this id are all in the window
  bool stopping_ = false;
  std::thread poller_;
  // The poller's own: colours and types already given.
  std::map<std::string, std::string> colours_;
  std::vector<Page_Type> types_;
};

}  // namespace morvek::tool
