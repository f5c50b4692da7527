// Dates: the library's date serial (days since 1899-12-30, the fraction the time of day)
// and Python's datetime. Before the epoch the serial's whole part counts days back and
// its fraction still counts the time of day forward: -1.25 is 1899-12-29 06:00. A serial
// carries about a microsecond today and 40 microseconds in the year 9999, so a serial
// becomes the whole second, else the whole millisecond, that gives back exactly the same
// serial, and only otherwise the nearest microsecond: a datetime to the second or to the
// millisecond comes back unchanged. Dates reach Python as aware datetimes in UTC, the
// time the library's readings carry; an aware datetime from Python is converted to UTC,
// and a naive one is taken as UTC already.

#include "binding.hpp"  // Python.h first, as datetime.h needs it

#include <datetime.h>

#include <chrono>
#include <cmath>

namespace morvek::python {
namespace {

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year_month_day;

constexpr sys_days Epoch =
    sys_days{year_month_day{std::chrono::year{1899}, std::chrono::month{12}, std::chrono::day{30}}};
constexpr double Microseconds_Per_Day = 86400.0 * 1e6;

void Import_Datetime() {
  if (PyDateTimeAPI == nullptr) {
    PyDateTime_IMPORT;
    if (PyDateTimeAPI == nullptr) throw py::error_already_set();
  }
}

// An aware datetime as its UTC wall time, without the zone.
py::object As_Utc(py::handle value) {
  static py::object utc = py::module_::import("datetime").attr("timezone").attr("utc");
  return value.attr("astimezone")(utc).attr("replace")(py::arg("tzinfo") = py::none());
}

// The serial of a day (days from the epoch) and a time of day in microseconds.
double Serial_Of(double whole, std::int64_t micro) {
  double fraction = static_cast<double>(micro) / Microseconds_Per_Day;
  return whole >= 0 ? whole + fraction : whole - fraction;
}

// The time of day of `serial` (whose whole part is `whole`) in microseconds.
std::int64_t Time_Of_Day(double serial, double whole) {
  const double micro = std::fabs(serial - whole) * Microseconds_Per_Day;
  for (std::int64_t step : {1000000, 1000}) {
    auto rounded = std::llround(micro / static_cast<double>(step)) * step;
    if (Serial_Of(whole, rounded) == serial) return rounded;
  }
  return std::llround(micro);
}

}  // namespace

bool Is_Date(py::handle value) {
  Import_Datetime();
  return PyDate_Check(value.ptr());  // also true for datetime.datetime
}

double Serial_From_Datetime(py::handle value) {
  Import_Datetime();
  py::object moment = py::reinterpret_borrow<py::object>(value);
  std::int64_t micro = 0;
  if (PyDateTime_Check(moment.ptr())) {
    PyObject* zone = PyDateTime_DATE_GET_TZINFO(moment.ptr());
    if (zone != Py_None && zone != PyDateTime_TimeZone_UTC) moment = As_Utc(moment);
    PyObject* p = moment.ptr();
    micro = ((PyDateTime_DATE_GET_HOUR(p) * 60LL + PyDateTime_DATE_GET_MINUTE(p)) * 60LL +
             PyDateTime_DATE_GET_SECOND(p)) *
                1000000LL +
            PyDateTime_DATE_GET_MICROSECOND(p);
  }
  PyObject* p = moment.ptr();
  year_month_day date{std::chrono::year{PyDateTime_GET_YEAR(p)},
                      std::chrono::month{static_cast<unsigned>(PyDateTime_GET_MONTH(p))},
                      std::chrono::day{static_cast<unsigned>(PyDateTime_GET_DAY(p))}};
  return Serial_Of(static_cast<double>((sys_days{date} - Epoch).count()), micro);
}

py::object Datetime_From_Serial(double serial) {
  Import_Datetime();
  if (!std::isfinite(serial) || std::fabs(serial) > 3.0e6) {
    Raise_Python(error_number::Overflow, std::to_string(serial),
                 "a date outside the years datetime can hold");
  }
  double whole = std::trunc(serial);
  std::int64_t micro = Time_Of_Day(serial, whole);
  sys_days day = Epoch + days{static_cast<std::int64_t>(whole)};
  // A time that rounds up to midnight is the next day's start.
  day += days{micro / static_cast<std::int64_t>(Microseconds_Per_Day)};
  micro %= static_cast<std::int64_t>(Microseconds_Per_Day);
  year_month_day date{day};
  int year = static_cast<int>(date.year());
  if (year < 1 || year > 9999)
    Raise_Python(error_number::Overflow, std::to_string(serial),
                 "a date outside the years datetime can hold");
  std::int64_t seconds = micro / 1000000;
  PyObject* result = PyDateTimeAPI->DateTime_FromDateAndTime(
      year, static_cast<int>(static_cast<unsigned>(date.month())),
      static_cast<int>(static_cast<unsigned>(date.day())), static_cast<int>(seconds / 3600),
      static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60),
      static_cast<int>(micro % 1000000), PyDateTime_TimeZone_UTC, PyDateTimeAPI->DateTimeType);
  if (result == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::object>(result);
}

}  // namespace morvek::python
