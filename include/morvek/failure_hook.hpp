#pragma once
// morvek::Set_Failure_Hook: hears the failures that the library swallows on purpose.
//
// A few places of the library must let no failure through, and catch everything, the
// exceptions of the host's own event handlers and sinks that run inside them included.
// Without a hook they stay silent; with one, each failure they swallow is first handed to
// the hook, on the thread where it happened, with the name of the place ("where"):
//
//   "GPS.Parse_Sentence"    decoding a sentence ends silently on any failure, also one
//                           thrown by a NewReading or Unlocked handler or sink
//   "GPS.Heartbeat"         a heartbeat tick reports nothing: a NoData handler's or sink's
//                           failure, or one of the simulator's sentence
//   "GPS.Enable"            the port could not be opened (absent, in use, refused settings)
//   "GPS.CommPort", "GPS.Settings"
//                           the new value was refused, or the port did not open again
//                           with it
//   "GPS.Load"              showing the reading when the receiver window loads
//   "GPS.Close"             writing the value labels that a host keeps beyond the window
//   "Monitor.Close_Request", "Monitor.Button", "Monitor.View"
//                           the monitor window's toolkit callbacks, and a view that could
//                           not be made (the window then stays model-only)
//
// Example:
//   morvek::Set_Failure_Hook([](std::exception_ptr failure, std::string_view where) {
//     try { std::rethrow_exception(failure); }
//     catch (const std::exception& e) { log(where, e.what()); }
//   });

#include <exception>
#include <functional>
#include <string_view>

#include "morvek/export.hpp"

namespace morvek {

using Failure_Hook = std::function<void(std::exception_ptr failure, std::string_view where)>;

// Installs the hook for the whole process; an empty function removes it. Safe from any
// thread: a call of the old hook that is running meanwhile finishes with the old one.
// An exception thrown by the hook itself is dropped.
MORVEK_EXPORT void Set_Failure_Hook(Failure_Hook hook);

// Hands `failure` to the installed hook (nothing without one, or when `failure` is
// empty). For the library's traps, and for a host's own code that traps the same way.
MORVEK_EXPORT void Report_Failure(std::exception_ptr failure, std::string_view where) noexcept;

}  // namespace morvek
