#pragma once
// An exception raised by Python code that the message loop ran (an event handler, a
// run_until predicate) cannot travel through the loop: the receiver reports nothing out
// of its notifications. It is kept for the thread instead, the loop is told to quit, and
// the Python call that ran the loop (run_for, run_until, ManualClock.advance) raises it.

#include "binding.hpp"

namespace morvek::python {

// Keeps `e` as the thread's pending exception (the first one wins) and quits the loop.
void Set_Pending(py::error_already_set& e);
bool Has_Pending() noexcept;
// Raises the pending exception, if any, and forgets it. Call with the GIL held.
void Raise_Pending();

}  // namespace morvek::python
