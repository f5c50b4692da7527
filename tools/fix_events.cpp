#include "fix_events.hpp"

#include "command_line.hpp"
#include "morvek/gps_reading.hpp"
#include "value_text.hpp"

namespace morvek::tool {

std::shared_ptr<Geocoded_Event> Event_For(const Fix& fix, const Event_Template& t) {
  std::shared_ptr<GPS_Reading> reading = Reading_Of(fix);
  auto event = Geocoded_Event::Create();
  event->Set_Observer(t.observer);
  event->Set_Event_Type(t.event_type);
  event->Set_Name(Iso_Time(reading->GMT()));
  event->Set_Notes(t.notes);
  event->Set_GPS(std::move(reading));
  return event;
}

Recording_Options Parse_Recording_Options(const Command_Line& line) {
  Recording_Options options;
  options.event.observer = line.Required("--observer", "NAME");
  options.event.event_type = static_cast<std::int16_t>(line.Whole_Number("--type", 1, 0, 32767));
  options.every = line.Whole_Number("--every", 1, 1, 1000000000);
  return options;
}

}  // namespace morvek::tool
