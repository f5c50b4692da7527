// morvek decode: each RMC fix of an NMEA log as one line of JSON, CSV or XML.

#include <cstdio>
#include <string>

#include "commands.hpp"
#include "fix_text.hpp"
#include "line_reader.hpp"
#include "nmea_fixes.hpp"
#include "output_file.hpp"
#include "value_text.hpp"

namespace morvek::tool {
namespace {

int Run(const Arguments& args) {
  Command_Line line(args, {{"--format", Takes_Value}, {"--rules", Takes_Value}}, 0, 1);
  std::string format = line.Choice("--format", "json", {"json", "csv", "xml"});
  int rules = Parse_Rules(line, 2);
  std::string path = line.Positionals().empty() ? "-" : line.Positionals()[0];

  Line_Reader input(path);
  Output_File output("-");
  const bool complete = rules == SENTENCE_RULES_COMPLETE_FIX;
  if (format == "csv") output.Write(Fix_Csv_Header(complete));
  Fix_Reader reader(rules);
  std::vector<Fix> fixes;
  std::string text;
  auto write = [&] {
    for (const Fix& fix : fixes) {
      text.clear();
      if (format == "json") {
        Append_Fix_Json(text, fix);
      } else if (format == "csv") {
        Append_Fix_Csv(text, fix, complete);
      } else {
        text = reader.Reading() ? reader.Reading()->XML() : Reading_Of(fix)->XML();
        text += '\n';
      }
      output.Write(text);
    }
    fixes.clear();
  };
  std::string_view log_line;
  while (input.Next(log_line)) {
    reader.Line(log_line, fixes);
    if (!fixes.empty()) write();
  }
  reader.Finish(fixes);
  write();
  output.Commit();
  Decode_Tally& tally = reader.Tally();
  tally.lines = input.Lines();
  if (tally.fixes == 0)
    throw Failure("nothing decodes in " + input.Name() + " (" + Summary_Of(tally) +
                  (input.Saw_Binary() ? "; the input holds binary data)" : ")"));
  std::fprintf(stderr, "decode: %s: %s\n", input.Name().c_str(), Summary_Of(tally).c_str());
  return 0;
}

}  // namespace

const Command Decode_Command{
    "decode", "NMEA log in, one line per fix out (JSON, CSV or XML)",
    "usage: morvek decode [--format json|csv|xml] [--rules 0|1|2] [FILE|-]\n"
    "\n"
    "Reads an NMEA 0183 log (a file, or standard input when FILE is \"-\" or absent) and\n"
    "writes one line per fix that decodes.\n"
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
    "  --format xml   the library's GPS_READING element of each fix\n"
    "  --rules 2      (default) the complete fix: the sentences of one time of day (RMC,\n"
    "                 GGA, GNS, GLL, VTG, GSA, GSV, ZDA, GST of every talker) make one\n"
    "                 fix; receivers that send only GGA or GLL give fixes too\n"
    "  --rules 1      any receiver's RMC sentences ($GPRMC, $GNRMC, $GARMC, ...), one fix\n"
    "                 per sentence\n"
    "  --rules 0      the receiver's own rules: $GPRMC only, every field present\n"
    "\n"
    "A summary goes to standard error: lines, RMC sentences (and under rule set 2 the\n"
    "sentences decoded), fixes written, how many of them unlocked (no valid fix), and\n"
    "sentences that did not decode. Exit status 1 when\n"
    "nothing decodes.\n",
    Run};

}  // namespace morvek::tool
