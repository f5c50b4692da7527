// morvek decode: each RMC fix of an NMEA log as one line of JSON, CSV or XML.

#include <cstdio>
#include <string>

#include "commands.hpp"
#include "line_reader.hpp"
#include "nmea_fixes.hpp"
#include "output_file.hpp"
#include "value_text.hpp"

namespace morvek::tool {
namespace {

// Appends to the caller's buffer rather than replacing it, and ends the object with a newline so
// that each fix is one line. Nothing needs JSON escaping: the values are a time, numbers and
// booleans.
void Append_Json(std::string& out, const Fix& fix) {
  out += "{\"time\":\"";
  Append_Iso_Time(out, fix.gmt);
  out += "\",\"lat\":";
  Append_Float(out, fix.latitude);
  out += ",\"lon\":";
  Append_Float(out, fix.longitude);
  out += ",\"speed\":";
  Append_Float(out, fix.speed);
  out += ",\"track\":";
  // An unknown course becomes null, so it cannot be taken for 0, which is true north.
  if (fix.has_course) {
    Append_Float(out, fix.direction);
  } else {
    out += "null";
  }
  out += fix.locked ? ",\"locked\":true}\n" : ",\"locked\":false}\n";
}

// The order of the columns has to match the header line that Run writes.
void Append_Csv(std::string& out, const Fix& fix) {
  Append_Iso_Time(out, fix.gmt);
  out += ',';
  Append_Float(out, fix.latitude);
  out += ',';
  Append_Float(out, fix.longitude);
  out += ',';
  Append_Float(out, fix.speed);
  out += ',';
  // Without a course the column stays empty but its commas remain, so the row still has six
  // columns.
  if (fix.has_course) Append_Float(out, fix.direction);
  out += fix.locked ? ",true\n" : ",false\n";
}

// Streams the log one line at a time: pick out the sentence, drop what is not RMC, decode, format,
// write. A sentence that fails to decode is counted and skipped, so one damaged line does not end
// the run.
int Run(const Arguments& args) {
  Command_Line line(args, {{"--format", Takes_Value}, {"--rules", Takes_Value}}, 0, 1);
  std::string format = line.Choice("--format", "json", {"json", "csv", "xml"});
  int rules = Parse_Rules(line, 1);
  std::string path = line.Positionals().empty() ? "-" : line.Positionals()[0];

  Line_Reader input(path);
  Output_File output("-");
  if (format == "csv") output.Write("time,lat,lon,speed,track,locked\n");
  // One reading is loaded again for each sentence, so its contents hold only until the next
  // Load_Fix.
  auto reading = GPS_Reading::Create();
  Decode_Tally tally;
  std::string text;
  std::string_view log_line;
  while (input.Next(log_line)) {
    std::string_view sentence = Sentence_Of(log_line);
    if (!Is_Rmc(sentence, rules)) continue;
    // Counted before decoding, so rmc is the sum of fixes and undecodable.
    ++tally.rmc;
    if (!Load_Fix(*reading, sentence, rules)) {
      ++tally.undecodable;
      continue;
    }
    Fix fix = Fix_Of(*reading, sentence);
    ++tally.fixes;
    // Unlocked fixes are written like the others; this count is a part of fixes, not an addition
    // to it.
    if (!fix.locked) ++tally.unlocked;
    text.clear();
    if (format == "json") {
      Append_Json(text, fix);
    } else if (format == "csv") {
      Append_Csv(text, fix);
    } else {
      // XML comes from the reading itself, not from the Fix, and so depends on the Load_Fix just
      // done.
      text = reading->XML();
      text += '\n';
    }
    output.Write(text);
  }
  // Comes before the check for an empty result, so a CSV header is committed even when the command
  // then fails.
  output.Commit();
  // The reader keeps the line count; it has to be copied before Summary_Of is used on either path
  // below.
  tally.lines = input.Lines();
  if (tally.fixes == 0)
    throw Failure("nothing decodes in " + input.Name() + " (" + Summary_Of(tally) +
                  (input.Saw_Binary() ? "; the input holds binary data)" : ")"));
  std::fprintf(stderr, "decode: %s: %s\n", input.Name().c_str(), Summary_Of(tally).c_str());
  return 0;
}

}  // namespace

const Command Decode_Command{
    "decode", "NMEA log in, one line per RMC fix out (JSON, CSV or XML)",
    "usage: morvek decode [--format json|csv|xml] [--rules 0|1] [FILE|-]\n"
    "\n"
    "Reads an NMEA 0183 log (a file, or standard input when FILE is \"-\" or absent) and\n"
    "writes one line per RMC fix that decodes.\n"
    "\n"
    "  --format json  (default) {\"time\":\"2009-08-01T19:49:11Z\",\"lat\":..,\"lon\":..,\n"
    "                 \"speed\":..,\"track\":..,\"locked\":true}: time in UTC, lat and lon in\n"
    "                 degrees (north and east positive), speed in knots, track in degrees\n"
    "                 from true north (null when the sentence left the course empty)\n"
    "  --format csv   the same fields, with a header line\n"
    "  --format xml   the library's GPS_READING element of each fix\n"
    "  --rules 1      (default) any receiver: the RMC sentence of every talker ($GPRMC,\n"
    "                 $GNRMC, $GARMC, ...), since decoding a log should show every fix\n"
    "                 it holds\n"
    "  --rules 0      the receiver's own rules: $GPRMC only, every field present\n"
    "\n"
    "A summary goes to standard error: lines, RMC sentences, fixes written, how many of\n"
    "them unlocked (status V), and sentences that did not decode. Exit status 1 when\n"
    "nothing decodes.\n",
    Run};

}  // namespace morvek::tool
