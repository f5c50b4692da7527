// morvek monitor: the "GPS Monitor" window on a receiver, and its fixes as JSON lines.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "commands.hpp"
#include "fix_text.hpp"
#include "interrupts.hpp"
#include "monitor_library.hpp"
#include "morvek/gps.hpp"
#include "morvek/message_loop.hpp"
#include "serial_device.hpp"
#include "value_text.hpp"
#include "window_recall.hpp"

namespace morvek::tool {
namespace {

// The flush hands over a fix as soon as it arrives; standard output into a pipe or a file is
// otherwise held back until its buffer fills.
void Print_Fix(const GPS_Reading& p) {
  std::string line;
  Append_Fix_Json(line, p.As_Fix());
  std::fputs(line.c_str(), stdout);
  std::fflush(stdout);
}

// Options and device are settled first, then the port is opened, the handlers connected and the
// window shown; after that the message loop runs until time or an interrupt ends it.
int Run(const Arguments& args) {
  Command_Line line(args,
                    {{"--device", Takes_Value},
                     {"--port", Takes_Value},
                     {"--seconds", Takes_Value},
                     {"--simulator", Flag},
                     {"--simulate", Flag},
                     {"--rules", Takes_Value},
                     {"--baud", Takes_Value}},
                    0, 0);
  // Zero stands for no limit and comes from leaving the option out, since the accepted range
  // starts at 1. The upper end, 3,153,600,000 seconds, still fits 64 bits when multiplied by 1000
  // below.
  std::int64_t seconds = line.Whole_Number("--seconds", 0, 1, 100LL * 365 * 86400);
  bool simulator = line.Has("--simulator") || line.Has("--simulate");

  auto gps = GPS::Create();
  std::string device = Choose_Serial_Device(line, *gps, 1);
  Choose_Sentence_Rules(line, *gps);
  // A speed above 0 marks a serial line, and the opening message then names port and settings as
  // well.
  const bool serial = Choose_Baud(line, *gps) > 0;
  gps->Enable();
  // Enable gives no result that is used here, so the state of the port afterwards decides whether
  // opening worked.
  if (!Port_Open(*gps))
    throw Failure("cannot open " + device + ": it is in use by another program");
  // The handlers capture nothing, so they hold no reference to this function's variables.
  gps->Connect({.new_reading = [](const std::shared_ptr<GPS_Reading>& p) { Print_Fix(*p); },
                .unlocked = [] { std::fputs("monitor: no valid fix\n", stderr); },
                .no_data = [] { std::fputs("monitor: no data for a minute\n", stderr); }});
  if (simulator) gps->Set_Mode(GPS_MODE_SIMULATOR);
  const char* why = nullptr;
  // A failed load is reported and the run goes on: fixes still print. The library has to be in
  // place before Show_GUI, because loading it installs the window.
  if (!Load_Monitor_Library(why))
    std::fprintf(stderr, "monitor: no window: cannot load the monitor library (%s)\n", why);
  gps->Show_GUI();  // the on-screen window, where a display answers

  const char* display = std::getenv("DISPLAY");
  // The settings say the line speed ("9600,N,8,1").
  if (serial)
    std::fprintf(stderr, "monitor: opened %s (port %d, %s)\n", device.c_str(), gps->CommPort(),
                 gps->Settings().c_str());
  else
    std::fprintf(stderr, "monitor: reading %s\n", device.c_str());
  // An empty DISPLAY counts as not set.
  if (display != nullptr && *display != '\0') {
    std::fprintf(stderr, "monitor: the GPS Monitor window opens on display %s when it answers\n",
                 display);
  } else {
    std::fputs("monitor: no display (DISPLAY is not set), so no window; fixes print here\n",
               stderr);
  }
  std::fprintf(stderr, "monitor: waiting for data%s; Ctrl-C stops\n",
               simulator ? " (and a simulated fix every 15 seconds)" : "");

  Interrupts interrupts;
  Message_Loop& loop = Message_Loop::Current();
  // Ties Ctrl-C to the loop, so that Run_For returns and the receiver is disabled below instead of
  // the process ending at once.
  interrupts.Quit_On_Request(loop);
  // "Hide This Window" hides the window; this brings it back.
  Window_Recall recall(loop, [&gps] { gps->Show_GUI(); });
  // The process number is printed because the kill command needs it. Enter is offered just when
  // the recall listens to it.
  std::fprintf(stderr, "monitor: a hidden window shows again with %skill -USR1 %ld\n",
               recall.Listens_To_Enter() ? "Enter or " : "", static_cast<long>(::getpid()));
  // With --seconds 5 this runs for 5000 ms; without a limit it gets 876,000 hours, a hundred years
  // of 365 days.
  loop.Run_For(seconds > 0 ? std::chrono::milliseconds(seconds * 1000)
                           : std::chrono::hours(24 * 365 * 100));
  gps->Disable();
  return 0;
}

}  // namespace

// Run is local to this file and is reached through this entry. The usage text is written by hand,
// so an option added to the list in Run has to be added here too.
const Command Monitor_Command{
    "monitor", "the GPS Monitor window on a receiver; its fixes as JSON lines",
    "usage: morvek monitor [--device PATH | --port N] [--seconds S] [--simulator]\n"
    "                      [--rules 0|1|2] [--baud N]\n"
    "\n"
    "Opens the receiver's serial device (default: port 1, /dev/ttyS0; --device also takes\n"
    "tcp://HOST:PORT, udp://[ADDR]:PORT, gpsd://HOST[:PORT], a log file or -, as for\n"
    "morvek record) and shows the\n"
    "library's GPS Monitor window when a display exists. Each fix prints on standard output\n"
    "as a JSON line (as morvek decode writes them); link changes go to standard error. Runs\n"
    "until Ctrl-C (or S seconds).\n"
    "\n"
    "  --simulator  also decode the library's simulated fix every 15 seconds\n"
    "               (--simulate is the same)\n"
    "  --rules R    the sentence rules as for morvek decode (default 2, the complete fix)\n"
    "  --baud N     the line speed: 4800 (default), 9600, 19200, 38400, 57600 or 115200\n"
    "\n"
    "The window's \"Hide This Window\" button hides it; it shows again when the command\n"
    "gets SIGUSR1 (kill -USR1 PID, the PID it prints) or, when standard input is a\n"
    "terminal, when Enter is pressed.\n",
    Run};

}  // namespace morvek::tool
