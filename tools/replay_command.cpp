// morvek replay: a pseudo-terminal that sends an NMEA log as its receiver did.

#include <poll.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "commands.hpp"
#include "counted_text.hpp"
#include "interrupts.hpp"
#include "line_reader.hpp"
#include "log_pace.hpp"
#include "morvek/text.hpp"
#include "nmea_fixes.hpp"
#include "pty_device.hpp"
#include "status_line.hpp"

namespace morvek::tool {
namespace {

using Clock = std::chrono::steady_clock;

struct Replay_Tally {
  std::size_t sent = 0, lost = 0;
};

// Waits until `due`, dropping what readers write back; false when a stop was requested.
bool Wait_Until(Clock::time_point due, Pty_Device& device, const Interrupts& interrupts) {
  for (;;) {
    if (Interrupts::Requested()) return false;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now());
    if (left.count() <= 0) return true;
    pollfd fds[2] = {{device.Fd(), POLLIN, 0}, {interrupts.Wake_Fd(), POLLIN, 0}};
    if (::poll(fds, 2, static_cast<int>(std::min<long long>(left.count(), 1000))) > 0 &&
        (fds[0].revents & POLLIN))
      device.Discard_Input();
  }
}

// Sends one pass over the log; false when a stop was requested.
// A pass after the first starts a second later, as the log's next epoch would.
bool Send_Log(const std::string& path, double rate, bool again, Pty_Device& device,
              const Interrupts& interrupts, Replay_Tally& tally, Status_Line& status) {
  Line_Reader log(path);
  Log_Pace pace;
  Clock::time_point due = Clock::now();
  if (again)
    due += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1 / rate));
  std::string_view line;
  while (log.Next(line)) {
    if (line.empty() || line.front() == '#') continue;  // comments of a recorded log
    due += std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(pace.Seconds_Before(line) / rate));
    if (!Wait_Until(due, device, interrupts)) return false;
    ++(device.Send_Line(line) ? tally.sent : tally.lost);
    status.Update("replay: " + Counted(tally.sent, "line", "lines") + " sent" +
                  (tally.lost ? ", " + std::to_string(tally.lost) + " lost (nobody reading)" : ""));
  }
  return true;
}

// Failure when the file holds nothing a receiver would send: it is empty, or holds no
// NMEA sentence (binary data, text of another kind). Standard input is checked as it is
// sent.
void Check_Log(const std::string& path) {
  Line_Reader log(path);
  if (path == "-") return;
  std::string_view line;
  bool sentence = false;
  while (!sentence && log.Next(line)) sentence = !Sentence_Of(line).empty();
  if (sentence) return;
  if (log.Lines() == 0) throw Failure(Terminal_Text(path) + " is empty: there is nothing to send");
  throw Failure(Terminal_Text(path) + " holds no NMEA sentence" +
                (log.Saw_Binary() ? " (it holds binary data)" : "") + ": there is nothing to send");
}

int Run(const Arguments& args) {
  Command_Line line(args, {{"--rate", Takes_Value}, {"--loop", Flag}}, 1, 1);
  double rate = line.Positive_Number("--rate", 1.0);
  bool loop = line.Has("--loop");
  std::string path = line.Positionals()[0];
  if (loop && path == "-") throw Usage_Error("--loop needs a file: standard input reads once");
  Check_Log(path);  // a log that cannot be read, or holds nothing to send, fails first

  Interrupts interrupts;
  Pty_Device device;
  std::printf("%s\n", device.Path().c_str());
  std::fflush(stdout);
  std::fprintf(stderr, "replay: sending %s on %s at %g times its pace%s; Ctrl-C stops\n",
               path == "-" ? "standard input" : path.c_str(), device.Path().c_str(), rate,
               loop ? ", again and again" : "");
  Replay_Tally tally;
  Status_Line status;
  bool finished = Send_Log(path, rate, false, device, interrupts, tally, status);
  while (finished && loop) finished = Send_Log(path, rate, true, device, interrupts, tally, status);
  // Give a reader the time to take the last lines before the device goes away.
  if (finished) device.Wait_Drained(std::chrono::seconds(5));
  status.Finish();
  if (finished && tally.sent + tally.lost == 0)
    throw Failure("standard input held no line to send");
  std::fprintf(stderr, "replay: %s sent, %zu lost%s\n",
               Counted(tally.sent, "line", "lines").c_str(), tally.lost,
               finished ? "" : " (stopped)");
  return 0;
}

}  // namespace

const Command Replay_Command{
    "replay", "a pseudo-terminal that sends an NMEA log as a receiver would",
    "usage: morvek replay LOG [--rate R] [--loop]\n"
    "\n"
    "Makes a pseudo-terminal, prints its device path (for example /dev/pts/4) on standard\n"
    "output, and sends the lines of LOG on it as the receiver that recorded the log sent\n"
    "them: one RMC epoch after the other at the pace of their time fields. Then record,\n"
    "monitor or any host can read it as a serial port:\n"
    "\n"
    "  morvek record --device /dev/pts/4 --db track.db --observer me\n"
    "\n"
    "  --rate R   R times faster than the log (default 1; 0.5 is half as fast)\n"
    "  --loop     start again at the end, until interrupted\n"
    "\n"
    "Comment lines (#) are not sent. Lines sent while nobody reads wait in the device's\n"
    "buffer; when it is full they are lost and counted. Ctrl-C stops. A LOG that is empty\n"
    "or holds no NMEA sentence (a binary file) is refused with exit status 1.\n",
    Run};

}  // namespace morvek::tool
