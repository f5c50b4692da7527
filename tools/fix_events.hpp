#pragma once
// Fixes into geocoded events: every K-th locked fix becomes an event of one observer and
// one event type, holding a reading of its own with the fix's values. `record`, `import`
// and the demo all make their events here.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "morvek/geocoded_event.hpp"
#include "nmea_fixes.hpp"

namespace morvek::tool {

struct Event_Template {
  std::string observer;
  std::int16_t event_type = 1;
  std::string notes;  // where the fixes come from ("walk.log", "/dev/ttyUSB0")
};

// A new, unsaved event for `fix`: Name is the fix's UTC time, Notes the template's.
std::shared_ptr<Geocoded_Event> Event_For(const Fix& fix, const Event_Template& event);

// Counts locked fixes and picks each K-th of them (the first, the K+1-th, ...).
class Every_Kth {
 public:
  explicit Every_Kth(std::int64_t k) : k_(k) {}
  // True when this locked fix is one to keep.
  bool Take() { return locked_++ % k_ == 0; }
  std::int64_t Locked_Fixes() const noexcept { return locked_; }

 private:
  std::int64_t k_;
  std::int64_t locked_ = 0;
};

// --observer NAME, --type N (checked against EVENT_TYPES) and --every K of a command.
struct Recording_Options {
  Event_Template event;
  std::int64_t every = 1;
};
Recording_Options Parse_Recording_Options(const class Command_Line& line);

// Usage_Error naming `what` ("--observer value", "the log's name") and `text`, as a
// terminal shows it, when an event cannot hold the text: it is not UTF-8, or holds a
// control character (other than TAB, LF and CR) or U+FFFE or U+FFFF.
void Require_Storable(const std::string& what, const std::string& text);

}  // namespace morvek::tool
