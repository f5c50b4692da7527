// Settings of the host layer that are not objects: the thread's regional settings, its
// shared connection string, the serial-port table, and the receiver window of a GPS.

#include "binding.hpp"
#include "morvek/database.hpp"
#include "morvek/gps.hpp"
#include "morvek/regional_settings.hpp"
#include "morvek/serial_ports.hpp"
#include "object_types.hpp"

namespace morvek::python {
namespace {

void Bind_Regional_Settings(py::module_& m) {
  // The Python defaults are read from a default-constructed C++ object, so the two cannot drift
  // apart. py::arg converts each value to a Python object at once, so this local need not outlive
  // the function.
  const Regional_Settings us;
  py::class_<Regional_Settings>(m, "RegionalSettings",
                                "Text forms of numbers, dates and Booleans for one thread "
                                "(default: \".\", \"M/d/yyyy\", \"h:mm:ss AM/PM\").")
      .def(py::init([](py::handle decimal_separator, py::handle short_date_pattern,
                       py::handle long_time_pattern, py::handle am_text, py::handle pm_text) {
             // Brace initialisation goes by position and the values here are all texts, so this
             // order must follow the declaration order of the struct. The compiler would not
             // notice a swap.
             return Regional_Settings{Text_Of(decimal_separator, "decimal_separator"),
                                      Text_Of(short_date_pattern, "short_date_pattern"),
                                      Text_Of(long_time_pattern, "long_time_pattern"),
                                      Text_Of(am_text, "am_text"), Text_Of(pm_text, "pm_text")};
           }),
           py::arg("decimal_separator") = us.decimal_separator,
           py::arg("short_date_pattern") = us.short_date_pattern,
           py::arg("long_time_pattern") = us.long_time_pattern, py::arg("am_text") = us.am_text,
           py::arg("pm_text") = us.pm_text)
      .def_readwrite("decimal_separator", &Regional_Settings::decimal_separator)
      .def_readwrite("short_date_pattern", &Regional_Settings::short_date_pattern)
      .def_readwrite("long_time_pattern", &Regional_Settings::long_time_pattern)
      .def_readwrite("am_text", &Regional_Settings::am_text)
      .def_readwrite("pm_text", &Regional_Settings::pm_text)
      .def("__repr__", [](const Regional_Settings& s) {
        // py::repr adds the quotes and escapes, so a separator of "." prints as '.'. The AM and PM
        // texts are not part of the output.
        return "morvek.RegionalSettings(" + std::string(py::repr(py::str(s.decimal_separator))) +
               ", " + std::string(py::repr(py::str(s.short_date_pattern))) + ", " +
               std::string(py::repr(py::str(s.long_time_pattern))) + ")";
      });
  // The lambda's deduced return type is a value, so changing the returned object has no effect on
  // the thread until it is handed to set_regional_settings.
  m.def(
      "regional_settings", [] { return Regional_Settings::Current(); },
      "A copy of this thread's regional settings.");
  m.def("set_regional_settings", &Regional_Settings::Set, py::arg("settings"),
        "Replaces this thread's regional settings; other threads keep theirs.");
}

void Bind_Serial_Ports(py::module_& m) {
  py::module_ ports =
      m.def_submodule("serial_ports",
                      "Which device a serial port number (1 to 16) opens; port N is "
                      "/dev/ttyS<N-1> unless assigned. Shared by the whole process.");
  ports.def(
      "assign",
      [](std::int16_t number, py::handle path) {
        // A number that does not fit in 16 bits is refused by pybind11 with TypeError. The range 1
        // to 16 is not tested here; the number goes on as given.
        Serial_Ports::Assign(number, Path_Of(path, "serial_ports.assign(number, path)"));
      },
      py::arg("number"), py::arg("path"),
      "Makes port `number` open the device `path` (a str or os.PathLike).");
  ports.def("path", &Serial_Ports::Path, py::arg("number"));
  ports.def(
      "clear",
      [](py::object number) {
        // The parameter is a generic object so that None can choose the other overload: clear()
        // forgets all assignments, clear(3) only that of port 3.
        if (number.is_none())
          Serial_Ports::Clear();
        else
          Serial_Ports::Clear(number.cast<std::int16_t>());
      },
      py::arg("number") = py::none(), "Forgets one assignment, or all of them.");
}

}  // namespace

void Bind_Host_Settings(py::module_& m) {
  Bind_Regional_Settings(m);
  Bind_Serial_Ports(m);
  // The Database is created only to reach the string, which belongs to the thread, so the object
  // can be dropped at the end of the call.
  m.def(
      "connection_string", [] { return Database::Create()->ConnectionString(); },
      "This thread's shared connection string (\"\" until set on this thread).");
  m.def(
      "set_connection_string",
      [](py::handle value) { Database::Create()->Set_ConnectionString(To_Variant(value)); },
      py::arg("connection_string"),
      "Sets this thread's shared connection string, e.g. \"Data Source=/path/morvek.db\"; "
      "every load, save and delete of this thread opens its connection with it.");
  m.def(
      "receiver_window_of",
      [](py::handle gps) {
        // The window lookup takes an owning reference, so one is made from the plain reference
        // through shared_from_this. Wrap then turns the window into its Python object.
        Object& object = Require_Object(gps, "receiver_window_of(gps)");
        return Wrap(Receiver_Window_Of(Object_Ref(object.shared_from_this())).Shared());
      },
      py::arg("gps"),
      "The receiver window of a GPS: its controls by form name (txtLatitude, LastSentence, "
      "...) with Caption, Text, Visible and Click.");
}

}  // namespace morvek::python
