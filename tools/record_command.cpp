// morvek record: a live receiver into the database, until interrupted.

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "commands.hpp"
#include "counted_text.hpp"
#include "database_file.hpp"
#include "fix_events.hpp"
#include "interrupts.hpp"
#include "morvek/error.hpp"
#include "morvek/gps.hpp"
#include "morvek/message_loop.hpp"
#include "morvek/text.hpp"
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
  std::string device;  // what the status line names: the device path, or the simulator
  std::size_t fixes = 0, events = 0;
  std::string link = "waiting for data";
  std::string line_speed;  // "4800 baud"
  std::string last_position;
  std::optional<std::string> failure;
  Status_Line* status = nullptr;

  // Tells a change of the link state once, also where no status line shows it.
  void Tell(const std::string& state, const std::string& message) {
    if (link == state) return;
    link = state;
    if (status != nullptr) status->Finish();
    std::fprintf(stderr, "record: %s %s\n", device.c_str(), message.c_str());
  }

  std::string Status() const {
    return "record " + device + ": " + Counted(fixes, "fix", "fixes") + ", " +
           Counted(events, "event", "events") + ", " + link +
           (last_position.empty() ? "" : ", last " + last_position) +
           (line_speed.empty() ? "" : ", " + line_speed);
  }
};

void On_Fix(Recording& r, const GPS_Reading& position) {
  ++r.fixes;
  if (r.fixes > 1) r.Tell("fix", "gives fixes again");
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
    if (const int baud = Choose_Baud(line, *gps); baud > 0)
      recording.line_speed = std::to_string(baud) + " baud";
    gps->Enable();
    if (!Port_Open(*gps))
      throw Failure("cannot open " + source + ": it is in use by another program");
  }
  recording.device = Terminal_Text(source);
  recording.event.notes = "recorded from " + source;
  Require_Storable("the device's name", source);
  const std::string database_name = Database_Name(database);

  Status_Line status;
  recording.status = &status;
  gps->Connect(
      {.new_reading =
           [&recording](const std::shared_ptr<GPS_Reading>& position) {
             On_Fix(recording, *position);
           },
       .unlocked =
           [&recording] { recording.Tell("no fix", "gives no fix (the receiver has no lock)"); },
       .no_data = [&recording] { recording.Tell("no data", "sends no data"); }});

  std::fprintf(stderr, "record: reading %s%s into %s as observer %s; Ctrl-C stops\n",
               recording.device.c_str(),
               recording.line_speed.empty() ? "" : (" at " + recording.line_speed).c_str(),
               Terminal_Text(database_name).c_str(), Terminal_Text(options.event.observer).c_str());
  Interrupts interrupts;
  Message_Loop& loop = Message_Loop::Current();
  interrupts.Quit_On_Request(loop);
  bool vanished = false;
  Message_Loop::Timer_Id refresh = loop.Add_Timer(std::chrono::milliseconds(250), [&] {
    // The library closes the port of a device that is gone (unplugged, or the other end
    // of a pseudo-terminal closed): recording ends there.
    if (!simulator && !Port_Open(*gps)) {
      vanished = true;
      loop.Quit();
      return;
    }
    status.Show(recording.Status());
  });
  loop.Run_For(seconds > 0 ? std::chrono::milliseconds(seconds * 1000)
                           : std::chrono::hours(24 * 365 * 100));
  loop.Remove_Timer(refresh);
  status.Show(recording.Status());
  status.Finish();
  gps->Disable();
  gps.reset();  // closes the port and ends the receiver

  const std::string saved = Counted(recording.fixes, "fix", "fixes") + ", " +
                            Counted(recording.events, "event", "events") + " saved in " +
                            Terminal_Text(database_name);
  if (recording.failure) throw Failure(*recording.failure + " (" + saved + ")");
  if (vanished) throw Failure(recording.device + " is gone: the device closed (" + saved + ")");
  if (recording.fixes == 0)
    std::fprintf(stderr, "record: no fix came from %s (%s)\n", recording.device.c_str(),
                 recording.link == "no fix"    ? "its receiver had no lock"
                 : recording.link == "no data" ? "it went silent"
                                               : "it sent no data");
  std::fprintf(stderr, "record: %s%s\n", saved.c_str(),
               Interrupts::Requested() ? " (stopped)" : "");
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
    "                 of morvek replay), or a source: tcp://HOST:PORT (an NMEA stream),\n"
    "                 udp://[ADDR]:PORT (NMEA datagrams), gpsd://HOST[:PORT] (gpsd), a\n"
    "                 log file at its pace (file://LOG; LOG?rate=R R times faster,\n"
    "                 LOG?rate=max at once) or - (standard input)\n"
    "  --port N       serial port N (1 to 16; port N is /dev/ttyS<N-1>)\n"
    "  --simulator    the library's simulator: one fixed fix every 15 seconds\n"
    "  --rules R      the sentence rules as for morvek decode (default 2, the complete fix)\n"
    "  --baud N       the line speed: 4800 (default), 9600, 19200, 38400, 57600 or 115200\n"
    "\n"
    "On a terminal one status line names the device and shows the fixes, the events,\n"
    "the link state (fix, no fix, no data) with the line speed, and the last position; a\n"
    "change of the link state is also told on a line of its own. A device that goes away\n"
    "(unplugged, or the end of a morvek replay) ends the recording with exit status 1,\n"
    "the events saved until then kept.\n",
    Run};

}  // namespace morvek::tool
