// Dates: the library's date serial (days since 1899-12-30, the fraction the time of day)
// and Python's datetime. Before the epoch the serial's whole part counts days back and
// its fraction still counts the time of day forward: -1.25 is 1899-12-29 06:00. Times
// are kept to the microsecond (a serial carries about half a microsecond in this era).
// A datetime with a time zone is taken in UTC, the time the library's readings carry.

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
    if (!moment.attr("tzinfo").is_none()) moment = As_Utc(moment);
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
  double whole = static_cast<double>((sys_days{date} - Epoch).count());
  double fraction = static_cast<double>(micro) / Microseconds_Per_Day;
  return whole >= 0 ? whole + fraction : whole - fraction;
}

py::object Datetime_From_Serial(double serial) {
  Import_Datetime();
  if (!std::isfinite(serial) || std::fabs(serial) > 3.0e6) {
    throw py::value_error("date serial outside the years datetime can hold");
  }
  double whole = std::trunc(serial);
  auto micro =
      static_cast<std::int64_t>(std::llround(std::fabs(serial - whole) * Microseconds_Per_Day));
  sys_days day = Epoch + days{static_cast<std::int64_t>(whole)};
  // A time that rounds up to midnight is the next day's start.
  day += days{micro / static_cast<std::int64_t>(Microseconds_Per_Day)};
  micro %= static_cast<std::int64_t>(Microseconds_Per_Day);
  year_month_day date{day};
  int year = static_cast<int>(date.year());
  if (year < 1 || year > 9999)
    throw py::value_error("date serial outside the years datetime can hold");
  std::int64_t seconds = micro / 1000000;
  PyObject* result = PyDateTime_FromDateAndTime(
      year, static_cast<int>(static_cast<unsigned>(date.month())),
      static_cast<int>(static_cast<unsigned>(date.day())), static_cast<int>(seconds / 3600),
      static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60),
      static_cast<int>(micro % 1000000));
  if (result == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::object>(result);
}

}  // namespace morvek::python
