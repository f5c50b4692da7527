// morvek decode: each fix of NMEA logs as one line of JSON, CSV or XML.

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "commands.hpp"
#include "fix_text.hpp"
#include "line_reader.hpp"
#include "log_fixes.hpp"
#include "morvek/text.hpp"
#include "nmea_fixes.hpp"
#include "output_file.hpp"
#include "value_text.hpp"

namespace morvek::tool {
namespace {

// Decodes one log into `output`; the failure message when nothing decodes in it.
std::optional<std::string> Decode_Log(const std::string& path, const std::string& format, int rules,
                                      Output_File& output) {
  // Input and Fix_Reader are made anew for each log, so sentences left over at the end of one
  // cannot join a fix of the next. The output is shared by all logs.
  Line_Reader input(path);
  const bool complete = rules == SENTENCE_RULES_COMPLETE_FIX;
  Fix_Reader reader(rules);
  std::string text;
  // Read_Log hands over fixes in groups, and each is written as it comes, so the whole log need
  // not be held in memory. The text buffer is cleared and used again for each fix.
  auto write = [&](const std::vector<Fix>& fixes) {
    for (const Fix& fix : fixes) {
      text.clear();
      if (format == "json") {
        Append_Fix_Json(text, fix);
      } else if (format == "csv") {
        Append_Fix_Csv(text, fix, complete);
      } else {
        // Takes the reader's own reading when it has one and otherwise builds one from the fix.
        // The line end is added here for XML only; the JSON and CSV functions have to supply
        // theirs.
        text = reader.Reading() ? reader.Reading()->XML() : Reading_Of(fix)->XML();
        text += '\n';
      }
      output.Write(text);
    }
  };
  const Decode_Tally tally = Read_Log(input, reader, write);
  // Returned rather than thrown, so that Run can go on with the remaining logs. A log with some
  // undecodable sentences still succeeds as long as it gives one fix.
  if (tally.fixes == 0) return Nothing_Decodes(input, tally);
  std::fprintf(stderr, "decode: %s: %s\n", Terminal_Text(input.Name()).c_str(),
               Summary_Of(tally).c_str());
  return std::nullopt;
}

int Run(const Arguments& args) {
  Command_Line line(args, {{"--format", Takes_Value}, {"--rules", Takes_Value}}, 0, Any_Number);
  std::string format = line.Choice("--format", "json", {"json", "csv", "xml"});
  int rules = Parse_Rules(line, 2);
  std::vector<std::string> paths = line.Positionals();
  if (paths.empty()) paths.push_back("-");
  // The first reading would use up standard input and leave nothing for a second. Files may be
  // repeated.
  if (std::count(paths.begin(), paths.end(), "-") > 1)
    throw Usage_Error("standard input (-) is read once: give it once");
  for (const std::string& path : paths) Line_Reader check(path);  // all readable, or none read

  // One output for all logs, so the CSV header and the XML root element appear once however many
  // logs follow.
  Output_File output("-");
  // The header depends on the same rule set test as the rows in Decode_Log; the two must agree or
  // the columns would not match.
  if (format == "csv") output.Write(Fix_Csv_Header(rules == SENTENCE_RULES_COMPLETE_FIX));
  // The readings of every log in one XML document.
  if (format == "xml") output.Write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GPS_READINGS>\n");
  std::vector<std::string> failures;
  for (const std::string& path : paths)
    if (std::optional<std::string> failure = Decode_Log(path, format, rules, output))
      failures.push_back(*failure);
  // Written even when some logs failed, since the document would otherwise lack its closing tag.
  if (format == "xml") output.Write("</GPS_READINGS>\n");
  // Comes before the failures are reported, so the fixes of the good logs are delivered although
  // the command ends with status 1.
  output.Commit();
  if (failures.empty()) return 0;
  // Pushes out buffered results first, so that on a terminal the messages appear below them.
  std::fflush(stdout);
  // Prints all failures but the last, which is thrown to set the exit status: of three, the first
  // two are printed here and the third becomes the Failure.
  for (std::size_t i = 0; i + 1 < failures.size(); ++i)
    std::fprintf(stderr, "morvek decode: %s\n", failures[i].c_str());
  throw Failure(failures.back());
}

}  // namespace

// The defaults named in the help, json and rule set 2, are set in Run; change both together.
const Command Decode_Command{
    "decode", "NMEA logs in, one line per fix out (JSON, CSV or XML)",
    "usage: morvek decode [--format json|csv|xml] [--rules 0|1|2] [FILE|-]...\n"
    "\n"
    "Reads NMEA 0183 logs (files, or standard input when FILE is \"-\" or absent) and\n"
    "writes one line per fix that decodes, the logs one after the other.\n"
    "\n"
    "  --format json  (default) {\"time\":\"2009-08-01T19:49:11.400Z\",\"lat\":..,\"lon\":..,\n"
    "                 \"speed\":..,\"track\":..,\"locked\":true, ...}: time in UTC (with\n"
    "                 milliseconds when the receiver sent them), lat and lon in degrees\n"
    "                 (north and east positive), speed in knots, track in degrees from\n"
    "                 true north (null when unknown); then, when known, \"alt\" and\n"
    "                 \"geoid_sep\" (metres), \"quality\" (GGA 0-8), \"mode\" (1-3),\n"
    "                 \"sats_used\", \"sats_view\", \"pdop\", \"hdop\", \"vdop\", and the\n"
    "                 1-sigma errors \"err_lat\", \"err_lon\", \"err_alt\" (metres)\n"
    "  --format csv   the same fields, with a header line\n"
    "  --format xml   one XML document: a GPS_READINGS element holding the library's\n"
    "                 GPS_READING element of each fix, one per line\n"
    "  --rules 2      (default) the complete fix: the sentences of one time of day (RMC,\n"
    "                 GGA, GNS, GLL, VTG, GSA, GSV, ZDA, GST of every talker) make one\n"
    "                 fix; receivers that send only GGA or GLL give fixes too\n"
    "  --rules 1      any receiver's RMC sentences ($GPRMC, $GNRMC, $GARMC, ...), one fix\n"
    "                 per sentence\n"
    "  --rules 0      the receiver's own rules: $GPRMC only, every field present\n"
    "\n"
    "A summary of each log goes to standard error: lines, RMC sentences (and under rule\n"
    "set 2 the sentences decoded), fixes written, how many of them unlocked (no valid\n"
    "fix), and sentences that did not decode. Exit status 1 when nothing decodes in a log\n"
    "(the others are written all the same). --format takes its value in any letter case.\n",
    Run};

}  // namespace morvek::tool
