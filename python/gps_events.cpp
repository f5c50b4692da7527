// morvek.GPS: the receiver's events as Python callables (the methods are the GPS class's
// Python extras in morvek/_classes.py; these are their halves in C++).
//
//   @gps.on_new_reading
//   def seen(position): ...            # position: the live reading, the same object each time
//   gps.on_unlocked(lambda: ...); gps.on_no_data(lambda: ...)
//   gps.disconnect(seen)
//
// Handlers run on the thread that owns the GPS while it runs the loop (morvek.run_for,
// run_until, or a ManualClock's advance), in the order they were added. A handler that
// raises ends the loop (the handlers after it do not run for that event), and the call
// that ran the loop raises the exception.
//
// Lifetimes: the handlers are kept in the Python object of the GPS (its __dict__), and
// the library holds only a weak reference to that Python object. A handler that refers
// to the gps therefore makes an ordinary Python cycle, which the garbage collector sees
// and breaks; the GPS (its port, heartbeat and window) ends when Python lets go of it.
// Were the library to hold the handlers, such a cycle would pass through C++ where the
// collector cannot see it, and the GPS would never end.

#include "loop_state.hpp"
#include "morvek/gps.hpp"
#include "object_types.hpp"
#include "python_object.hpp"

namespace morvek::python {
namespace {

constexpr const char* Handlers_Key = "_morvek_handlers";
constexpr const char* Event_Names[] = {"new_reading", "unlocked", "no_data"};

void Dispatch(const Owned_Reference& gps_ref, const char* event,
              const std::shared_ptr<GPS_Reading>& position) {
  py::gil_scoped_acquire gil;
  if (Has_Pending()) return;  // the loop is ending with an error already
  py::object gps = gps_ref.Get()();
  if (gps.is_none()) return;  // the Python object is gone, and its handlers with it
  py::list handlers(py::dict(gps.attr("__dict__"))[Handlers_Key][event]);  // a copy
  py::tuple args = position ? py::make_tuple(Wrap(position)) : py::tuple();
  for (py::handle handler : handlers) {
    try {
      handler(*args);
    } catch (py::error_already_set& e) {
      Set_Pending(e);
      return;
    }
  }
}

py::list Handlers(py::object self, const char* event) {
  py::dict attributes = self.attr("__dict__");
  if (!attributes.contains(Handlers_Key)) {
    py::dict handlers;
    for (const char* name : Event_Names) handlers[name] = py::list();
    attributes[Handlers_Key] = handlers;
    auto* gps = dynamic_cast<GPS*>(Unwrap(self.ptr()));
    if (gps == nullptr) throw py::type_error("events belong to a morvek.GPS");
    auto ref = std::make_shared<Owned_Reference>(py::weakref(self));
    gps->Connect(GPS_Events{[ref](const std::shared_ptr<GPS_Reading>& position) {
                              Dispatch(*ref, "new_reading", position);
                            },
                            [ref] { Dispatch(*ref, "unlocked", nullptr); },
                            [ref] { Dispatch(*ref, "no_data", nullptr); }});
  }
  return attributes[Handlers_Key][event];
}

py::object Add_Handler(py::object self, const char* event, py::object handler) {
  if (!PyCallable_Check(handler.ptr())) throw py::type_error("an event handler must be callable");
  Handlers(self, event).append(handler);
  return handler;  // so that the method also serves as a decorator
}

}  // namespace

void Bind_GPS(py::module_& m) {
  m.def(
      "_gps_connect",
      [](py::object gps, const std::string& event, py::object handler) {
        for (const char* name : Event_Names)
          if (event == name) return Add_Handler(gps, name, handler);
        throw py::value_error("no such event: " + event);
      },
      py::arg("gps"), py::arg("event"), py::arg("handler"),
      "Adds handler to an event of a GPS (morvek.GPS.on_new_reading and the others).");
  m.def(
      "_gps_disconnect",
      [](py::object self, py::object handler) {
        for (const char* event : Event_Names) {
          py::list handlers = Handlers(self, event), kept;
          for (py::handle h : handlers)
            if (!h.equal(handler)) kept.append(h);
          if (PyList_SetSlice(handlers.ptr(), 0, PY_SSIZE_T_MAX, kept.ptr()) != 0)
            throw py::error_already_set();
        }
      },
      py::arg("gps"), py::arg("handler"), "Removes handler from every event it was added to.");
}

}  // namespace morvek::python
