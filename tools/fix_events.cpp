/*
 * Makes unsaved geocoded events from fixes and vets the values that go into them.
 * Parse_Recording_Options fills an Event_Template from the command line, passing the observer
 * through Require_Storable, and Event_For combines a template with each fix. The notes come from
 * the caller, which can vet their text with the same Require_Storable.
 */
#include "fix_events.hpp"

#include "command_line.hpp"
#include "event_selection.hpp"
#include "morvek/gps_reading.hpp"
#include "morvek/text.hpp"
#include "value_text.hpp"

namespace morvek::tool {

std::shared_ptr<Geocoded_Event> Event_For(const Fix& fix, const Event_Template& t) {
  std::shared_ptr<GPS_Reading> reading = Reading_Of(fix);
  auto event = Geocoded_Event::Create();
  event->Set_Observer(t.observer);
  event->Set_Event_Type(t.event_type);
  event->Set_Name(Iso_Time(reading->GMT()));
  event->Set_Notes(t.notes);
  // The move empties the local pointer, so the name has to be taken from the reading's time before
  // this line.
  event->Set_GPS(std::move(reading));
  return event;
}

namespace {

// Why an event cannot hold `text` (which Xml_Can_Carry refused).
std::string Unstorable_Part(std::string_view text) {
  // The bytes are read as unsigned: as signed ones, the bytes of a multi-byte UTF-8 character
  // (0x80 and up) would be negative and pass for control characters.
  for (unsigned char c : text)
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
      return "it holds a control character (" +
             Terminal_Text(std::string(1, static_cast<char>(c))) + ")";
  if (text.find("\xEF\xBF\xBE") != std::string_view::npos) return "it holds U+FFFE";
  if (text.find("\xEF\xBF\xBF") != std::string_view::npos) return "it holds U+FFFF";
  return "it is not UTF-8 text";
}

}  // namespace

void Require_Storable(const std::string& what, const std::string& text) {
  if (Xml_Can_Carry(text)) return;
  throw Usage_Error(what + " \"" + Terminal_Text(text) +
                    "\" cannot be stored: " + Unstorable_Part(text) +
                    "; an event's text must be UTF-8 without control "
                    "characters");
}

Recording_Options Parse_Recording_Options(const Command_Line& line) {
  Recording_Options options;
  options.event.observer = line.Required("--observer", "NAME");
  Require_Storable("--observer value", options.event.observer);
  options.event.event_type = static_cast<std::int16_t>(
      line.Whole_Number("--type", 1, Lowest_Event_Type, Highest_Event_Type));
  options.every = line.Whole_Number("--every", 1, 1, 1000000000);
  return options;
}

}  // namespace morvek::tool
