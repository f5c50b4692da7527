#include "live_feed.hpp"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "database_file.hpp"
#include "morvek/database.hpp"

namespace morvek::tool {
namespace {

// Events read in one poll at most: a burst larger than this takes a few polls.
constexpr std::size_t Most_Per_Poll = 5000;
// How long a gap in the identifiers is waited for before the rows after it are shown.
constexpr auto Gap_Wait = std::chrono::seconds(2);

}  // namespace

Live_Feed::Live_Feed() = default;

Live_Feed::~Live_Feed() { Stop(); }

void Live_Feed::Start_Polling(std::string database, Event_Filter filter, const Page_Data& page,
                              std::int64_t after, std::chrono::milliseconds period) {
  for (const Page_Track& t : page.tracks) colours_[t.observer] = t.colour;
  types_ = page.types;
  {
    std::lock_guard lock(mutex_);
    last_id_ = oldest_ = after;
  }
  poller_ = std::thread(&Live_Feed::Poll, this, std::move(database), std::move(filter), period);
}

void Live_Feed::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (poller_.joinable()) poller_.join();
}

void Live_Feed::Publish(std::vector<Feed_Message> messages) {
  if (messages.empty()) return;
  {
    std::lock_guard lock(mutex_);
    for (Feed_Message& m : messages) {
      last_id_ = std::max(last_id_, m.id);
      window_.push_back(std::move(m));
    }
    while (window_.size() > Window) {
      oldest_ = window_.front().id;
      window_.pop_front();
    }
  }
  changed_.notify_all();
}

Live_Feed::Wait_Result Live_Feed::Wait_After(std::int64_t after, std::chrono::milliseconds timeout,
                                             std::vector<Feed_Message>& out) {
  std::unique_lock lock(mutex_);
  bool ready = changed_.wait_for(lock, timeout, [&] { return stopping_ || last_id_ > after; });
  if (stopping_) return Wait_Result::Stopped;
  if (!ready) return Wait_Result::Timeout;
  if (after < oldest_) return Wait_Result::Too_Old;
  auto first = std::upper_bound(window_.begin(), window_.end(), after,
                                [](std::int64_t id, const Feed_Message& m) { return id < m.id; });
  for (auto at = first; at != window_.end(); ++at) out.push_back(*at);
  return Wait_Result::Messages;
}

std::int64_t Live_Feed::Last_Id() const {
  std::lock_guard lock(mutex_);
  return last_id_;
}

std::string Live_Feed::Message_Of(const Event_Row& row) {
  auto colour = colours_.find(row.observer);
  if (colour == colours_.end()) {
    std::vector<std::string> observers;
    for (const auto& [name, c] : colours_) observers.push_back(name);
    observers.push_back(row.observer);
    colour = colours_.emplace(row.observer, Observer_Colours(observers).back()).first;
  }
  std::string type_name = Type_Label(row);
  auto type = std::find_if(types_.begin(), types_.end(),
                           [&](const Page_Type& t) { return t.name == type_name; });
  if (type == types_.end()) {
    types_.push_back(Page_Type{type_name, Is_Track_Point(row)});
    std::vector<Page_Type> styled = types_;
    Style_Types(styled);
    types_.back().style = styled.back().style;
    type = types_.end() - 1;
  }
  return Live_Fix_Json(row, colour->second, *type);
}

void Live_Feed::Poll(std::string database, Event_Filter filter, std::chrono::milliseconds period) {
  std::int64_t seen = Last_Id();
  std::int64_t gap_after = -1;  // the gap waited for is the one after this identifier
  std::chrono::steady_clock::time_point gap_seen{};
  bool failing = false;
  try {
    Use_Database(database);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "serve: %s\n", e.what());
    failing = true;
  }
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      if (changed_.wait_for(lock, period, [&] { return stopping_; })) break;
    }
    try {
      Selected_Events events = Select_Events_After(seen, Most_Per_Poll);
      // A row that does not convert is passed over, not read again at every poll.
      for (const Skipped_Row& row : events.skipped)
        seen = std::max<std::int64_t>(seen, row.event_id);
      std::vector<Feed_Message> messages;
      const auto now = std::chrono::steady_clock::now();
      for (const Event_Row& row : events.rows) {
        // Identifiers are given out when a row is inserted, but rows become visible when
        // their transaction commits: on a server with several writers a lower identifier
        // can appear after a higher one. Past a gap the feed waits a little for it (the
        // page's streams follow identifiers), then takes the gap as a row that will never
        // come (rolled back, or deleted).
        if (row.id > seen + 1) {
          if (gap_after != seen) {
            gap_after = seen;
            gap_seen = now;
          }
          if (now - gap_seen < Gap_Wait) break;
        }
        seen = row.id;
        if (Has_Position(row) && Filter_Matches(filter, row))
          messages.push_back({row.id, Message_Of(row)});
      }
      Publish(std::move(messages));
      if (failing)
        std::fprintf(stderr, "serve: reading %s again\n", Database_Name(database).c_str());
      failing = false;
    } catch (const std::exception& e) {
      // A database that is busy or replaced for a moment: say so once, try again.
      if (!failing) std::fprintf(stderr, "serve: cannot read new events: %s\n", e.what());
      failing = true;
    }
  }
  Close_Thread_Connections();
}

}  // namespace morvek::tool
