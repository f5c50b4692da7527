// The message loop from Python: morvek.run_for, morvek.run_until and morvek.quit, and
// the manual clock for tests. The loop runs with the GIL released, so other Python
// threads run while it waits; Python code it calls takes the GIL back. The loop runs in
// slices of at most 100 ms so that Ctrl-C (KeyboardInterrupt) ends a long wait.

#include <algorithm>
#include <chrono>

#include "loop_state.hpp"
#include "morvek/message_loop.hpp"

namespace morvek::python {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Per thread, as the loop is. A pending exception left at thread exit is leaked rather
// than released without the interpreter.
thread_local py::error_already_set* pending = nullptr;
// Set by morvek.quit and read by the done test in Run, which clears it on entry and on normal
// return. Being per thread, it ends only a run of the thread that called quit.
thread_local bool quit_requested = false;
// The manual clock installed on this thread, kept alive while installed.
thread_local PyObject* installed_clock = nullptr;

// An exception still pending from earlier is raised before the loop starts. With None as predicate
// the run ends only by time, quit or an error, and the result is false.
bool Run(const py::object& predicate, double seconds) {
  Raise_Pending();
  quit_requested = false;
  Message_Loop& loop = Message_Loop::Current();
  // A negative time counts as zero, which still gives the loop one call. The deadline is on the
  // steady clock, even while a ManualClock is installed.
  const Clock::time_point deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(
                         std::chrono::duration<double>(std::max(seconds, 0.0)));
  bool last = false;
  // The loop calls this with the GIL released, so the flags are tested first and the GIL is taken
  // only to run the predicate. An exception must not leave the lambda: it is stored, and true is
  // returned to stop the loop.
  auto done = [&]() -> bool {
    if (pending != nullptr || quit_requested) return true;
    if (predicate.is_none()) return false;
    py::gil_scoped_acquire gil;
    try {
      int truth = PyObject_IsTrue(predicate().ptr());
      if (truth < 0) throw py::error_already_set();
      last = truth != 0;
      return last;
    } catch (py::error_already_set& e) {
      Set_Pending(e);
      return true;
    }
  };
  for (;;) {
    // A timeout of 250 ms runs as slices of about 100, 100 and 50 ms. Rounding up below makes a
    // rest of 0.4 ms a wait of 1 ms instead of a series of zero waits.
    auto slice = std::clamp<Clock::duration>(deadline - Clock::now(), Clock::duration::zero(),
                                             std::chrono::milliseconds(100));
    bool finished;
    {
      py::gil_scoped_release release;
      finished = loop.Run_Until(done, std::chrono::ceil<std::chrono::milliseconds>(slice));
    }
    // This must come after the GIL is back and before the test of finished, because done also
    // returns true for a stored exception.
    Raise_Pending();
    if (finished || Clock::now() >= deadline) break;
    if (PyErr_CheckSignals() != 0) throw py::error_already_set();
  }
  quit_requested = false;
  return last;
}

void Use_Clock(py::object clock) {
  // A wrong type makes the cast throw before anything has changed. The loop is switched to the new
  // clock before the old one loses its reference, so it never points at a destroyed clock.
  Manual_Clock* manual = clock.is_none() ? nullptr : clock.cast<Manual_Clock*>();
  Message_Loop::Use_Clock(manual);
  PyObject* old = installed_clock;
  installed_clock = clock.is_none() ? nullptr : clock.release().ptr();
  Py_XDECREF(old);
}

}  // namespace

void Set_Pending(py::error_already_set& e) {
  if (pending == nullptr) pending = new py::error_already_set(std::move(e));
  Message_Loop::Current().Quit();
}

bool Has_Pending() noexcept { return pending != nullptr; }

void Raise_Pending() {
  if (pending == nullptr) return;
  // The exception is moved out and the slot emptied before the throw, so the next run does not
  // raise it again.
  py::error_already_set e = std::move(*pending);
  delete pending;
  pending = nullptr;
  throw e;
}

void Bind_Loop(py::module_& m) {
  m.def(
      "run_for", [](double seconds) { Run(py::none(), seconds); }, py::arg("seconds"),
      "Runs this thread's message loop for `seconds` (serial input, timers and GPS events "
      "arrive only while it runs), or until morvek.quit(). An exception raised by an event "
      "handler ends the loop and is raised here.");
  m.def(
      "run_until",
      [](py::object predicate, double timeout) {
        if (!PyCallable_Check(predicate.ptr())) throw py::type_error("predicate must be callable");
        return Run(predicate, timeout);
      },
      py::arg("predicate"), py::arg("timeout"),
      "Runs this thread's message loop until predicate() is true (tested before the first "
      "wait and after every pass) or `timeout` seconds pass; returns predicate's last value.");
  m.def(
      "quit",
      [] {
        quit_requested = true;
        Message_Loop::Current().Quit();
      },
      "Makes the running run_for or run_until of this thread return after the current "
      "handler.");

  py::class_<Manual_Clock>(m, "ManualClock",
                           "A clock that moves only when advanced: timers of the thread it "
                           "is installed on (morvek.use_clock) fire then, at once and in order.")
      .def(py::init([](py::object start) {
             // The date test must precede the cast, since a datetime does not convert to double.
             double serial = start.is_none()  ? 36892.0
                             : Is_Date(start) ? Serial_From_Datetime(start)
                                              : start.cast<double>();
             return std::make_unique<Manual_Clock>(serial);
           }),
           py::arg("start") = py::none(),
           "start: a datetime or a date serial (default 1 January 2001, midnight).")
      .def(
          "advance",
          [](Manual_Clock& clock, double seconds) {
            // Timers fire inside Advance, on this thread. An exception from a handler was only
            // stored, so it is raised once Advance has returned.
            clock.Advance(seconds);
            Raise_Pending();
          },
          py::arg("seconds"))
      .def_property_readonly(
          "now", [](const Manual_Clock& clock) { return Datetime_From_Serial(clock.Now()); })
      .def_property_readonly("elapsed_ms", &Manual_Clock::Elapsed_Ms);
  m.def("use_clock", &Use_Clock, py::arg("clock"),
        "Installs a ManualClock for this thread's loop; None restores the real clock.");
}

}  // namespace morvek::python
