// The members whose results Python code expects in another form than their variant's:
// flags that the library returns as numbers, and tables returned as 2-D arrays. Every
// other result converts by its variant's type (values.cpp).

#include <array>

#include "member_entry.hpp"

namespace morvek::python {
namespace {

struct Form_Entry {
  std::string_view class_name;
  std::string_view member;
  Value_Form form;
};

constexpr std::array<Form_Entry, 6> Forms = {{
    // True when loaded: the Integer -1 for True, False (or 0) for text that did not load.
    {"GPS_Reading", "Load_From_XML", Value_Form::Boolean},
    {"GPS_Reading", "Load_from_XMLDOM", Value_Form::Boolean},
    {"Geocoded_Event", "Load_From_XML", Value_Form::Boolean},
    {"Geocoded_Event", "Load_from_XMLDOM", Value_Form::Boolean},
    // {observer: number of events}, {event type name: number of events}, in order.
    {"Geocoded_EventSet", "Count_by_Observer", Value_Form::Count_Table},
    {"Geocoded_EventSet", "Count_by_Event_Type", Value_Form::Count_Table},
}};

}  // namespace

Value_Form Form_Of(std::string_view class_name, std::string_view member) {
  for (const Form_Entry& entry : Forms)
    if (entry.class_name == class_name && entry.member == member) return entry.form;
  return Value_Form::Plain;
}

}  // namespace morvek::python
