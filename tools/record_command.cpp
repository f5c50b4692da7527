// morvek record: a live receiver into the database, until interrupted.

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "commands.hpp"
#include "database_file.hpp"
#include "fix_events.hpp"
#include "interrupts.hpp"
#include "morvek/error.hpp"
#include "morvek/gps.hpp"
#include "morvek/message_loop.hpp"
#include "serial_device.hpp"
#include "status_line.hpp"
#include "value_text.hpp"

namespace morvek::tool {
namespace {

// What the recording has done so far. The GPS callbacks write it; they hold a reference
// to this and to nothing that owns the GPS, so releasing the GPS ends everything.
struct Recording {
  Event_Template event;
  Every_Kth pick{1};
  std::size_t fixes = 0, events = 0;
  std::string link = "waiting for data";
  std::string line_speed;  // "4800 baud"
  std::string last_position;
  std::optional<std::string> failure;

  std::string Status() const {
    return "record: " + std::to_string(fixes) + " fixes, " + std::to_string(events) + " events, " +
           link + (last_position.empty() ? "" : ", last " + last_position) +
           (line_speed.empty() ? "" : ", " + line_speed);
  }
};

void On_Fix(Recording& r, const GPS_Reading& position) {
  ++r.fixes;
  r.link = "fix";
  const Fix fix = position.As_Fix();
  r.last_position = Float_Text(position.Latitude()) + " " + Float_Text(position.Longitude()) +
                    " at " + Iso_Time(position.GMT());
  if (!r.pick.Take() || r.failure) return;
  try {
    Event_For(fix, r.event)->Save();
    ++r.events;
  } catch (const Error& e) {
    r.failure = "cannot save an event: " + e.Description();
    Message_Loop::Current().Quit();
  }
}

int Run(const Arguments& args) {
  Command_Line line(args,
                    {{"--device", Takes_Value},
                     {"--port", Takes_Value},
                     {"--simulator", Flag},
                     {"--db", Takes_Value},
                     {"--observer", Takes_Value},
                     {"--type", Takes_Value},
                     {"--every", Takes_Value},
                     {"--seconds", Takes_Value},
                     {"--rules", Takes_Value},
                     {"--baud", Takes_Value}},
                    0, 0);
  std::string database = line.Required("--db", "FILE");
  Recording_Options options = Parse_Recording_Options(line);
  bool simulator = line.Has("--simulator");
  if (simulator && (line.Has("--device") || line.Has("--port")))
    throw Usage_Error("--simulator takes no --device or --port");
  if (!simulator && !line.Has("--device") && !line.Has("--port"))
    throw Usage_Error("--device PATH, --port N or --simulator is required");
  if (simulator && line.Has("--baud")) throw Usage_Error("--simulator takes no --baud");
  std::int64_t seconds = line.Whole_Number("--seconds", 0, 1, 100LL * 365 * 86400);
  Use_Database(database);
  Require_Event_Type(options.event.event_type);

  Recording recording;
  recording.pick = Every_Kth(options.every);
  recording.event = options.event;
  auto gps = GPS::Create();
  Choose_Sentence_Rules(line, *gps);
  std::string source = "the simulator";
  if (simulator) {
    gps->Hide_GUI();  // loads the receiver: its heartbeat drives the simulator
    gps->Set_Mode(GPS_MODE_SIMULATOR);
  } else {
    source = Choose_Serial_Device(line, *gps, 1);
    recording.line_speed = std::to_string(Choose_Baud(line, *gps)) + " baud";
    gps->Enable();
    if (!Port_Open(*gps))
      throw Failure("cannot open " + source + ": it is in use by another program");
  }
  recording.event.notes = "recorded from " + source;
  gps->Connect({.new_reading =
                    [&recording](const std::shared_ptr<GPS_Reading>& position) {
                      On_Fix(recording, *position);
                    },
                .unlocked = [&recording] { recording.link = "no fix"; },
                .no_data = [&recording] { recording.link = "no data"; }});

  std::fprintf(stderr, "record: reading %s%s into %s as observer %s; Ctrl-C stops\n",
               source.c_str(),
               recording.line_speed.empty() ? "" : (" at " + recording.line_speed).c_str(),
               database.c_str(), options.event.observer.c_str());
  Interrupts interrupts;
  Message_Loop& loop = Message_Loop::Current();
  interrupts.Quit_On_Request(loop);
  Status_Line status;
  Message_Loop::Timer_Id refresh =
      loop.Add_Timer(std::chrono::milliseconds(250), [&] { status.Show(recording.Status()); });
  loop.Run_For(seconds > 0 ? std::chrono::milliseconds(seconds * 1000)
                           : std::chrono::hours(24 * 365 * 100));
  loop.Remove_Timer(refresh);
  status.Show(recording.Status());
  status.Finish();
  gps->Disable();
  gps.reset();  // closes the port and ends the receiver

  if (recording.failure) throw Failure(*recording.failure);
  std::fprintf(stderr, "record: %zu fixes, %zu events saved in %s%s\n", recording.fixes,
               recording.events, database.c_str(), Interrupts::Requested() ? " (stopped)" : "");
  return 0;
}

}  // namespace

const Command Record_Command{
    "record", "a live receiver (or the simulator) into the database, until interrupted",
    "usage: morvek record --device PATH | --port N | --simulator\n"
    "                     --db FILE --observer NAME [--type N] [--every K] [--seconds S]\n"
    "                     [--rules 0|1|2] [--baud N]\n"
    "\n"
    "Reads a GPS receiver on a serial device (NMEA 0183) and saves each K-th\n"
    "fix as a geocoded event of observer NAME and event type N (default 1) with its reading\n"
    "in the database FILE, until Ctrl-C (or S seconds). Each event is on disk as soon as\n"
    "its fix arrives; Ctrl-C ends cleanly with the port closed.\n"
    "\n"
    "  --device PATH  the receiver's device (/dev/ttyUSB0, /dev/ttyACM0, a pseudo-terminal\n"
    "                 of morvek replay)\n"
    "  --port N       serial port N (1 to 16; port N is /dev/ttyS<N-1>)\n"
    "  --simulator    the library's simulator: one fixed fix every 15 seconds\n"
    "  --rules R      the sentence rules as for morvek decode (default 2, the complete fix)\n"
    "  --baud N       the line speed: 4800 (default), 9600, 19200, 38400, 57600 or 115200\n"
    "\n"
    "On a terminal one status line shows the fixes, the events, the link state (fix,\n"
    "no fix, no data) with the line speed, and the last position.\n",
    Run};

}  // namespace morvek::tool
