// morvek decode: each RMC fix of an NMEA log as one line of JSON, CSV or XML.

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "commands.hpp"
#include "line_reader.hpp"
#include "morvek/text.hpp"
#include "nmea_fixes.hpp"
#include "output_file.hpp"
#include "value_text.hpp"

namespace morvek::tool {
namespace {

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
  if (fix.has_course) {
    Append_Float(out, fix.direction);
  } else {
    out += "null";
  }
  out += fix.locked ? ",\"locked\":true}\n" : ",\"locked\":false}\n";
}

void Append_Csv(std::string& out, const Fix& fix) {
  Append_Iso_Time(out, fix.gmt);
  out += ',';
  Append_Float(out, fix.latitude);
  out += ',';
  Append_Float(out, fix.longitude);
  out += ',';
  Append_Float(out, fix.speed);
  out += ',';
  if (fix.has_course) Append_Float(out, fix.direction);
  out += fix.locked ? ",true\n" : ",false\n";
}

// Decodes one log into `output`; the failure message when nothing decodes in it.
std::optional<std::string> Decode_Log(const std::string& path, const std::string& format, int rules,
                                      Output_File& output) {
  Line_Reader input(path);
  auto reading = GPS_Reading::Create();
  Decode_Tally tally;
  std::string text;
  std::string_view log_line;
  while (input.Next(log_line)) {
    std::string_view sentence = Sentence_Of(log_line);
    if (!Is_Rmc(sentence, rules)) continue;
    ++tally.rmc;
    if (!Load_Fix(*reading, sentence, rules)) {
      ++tally.undecodable;
      continue;
    }
    Fix fix = Fix_Of(*reading, sentence);
    ++tally.fixes;
    if (!fix.locked) ++tally.unlocked;
    text.clear();
    if (format == "json") {
      Append_Json(text, fix);
    } else if (format == "csv") {
      Append_Csv(text, fix);
    } else {
      text = reading->XML();
      text += '\n';
    }
    output.Write(text);
  }
  tally.lines = input.Lines();
  const std::string name = Terminal_Text(input.Name());
  if (tally.fixes == 0)
    return "nothing decodes in " + name + " (" + Summary_Of(tally) +
           (input.Saw_Binary() ? "; the input holds binary data)" : ")");
  std::fprintf(stderr, "decode: %s: %s\n", name.c_str(), Summary_Of(tally).c_str());
  return std::nullopt;
}

int Run(const Arguments& args) {
  Command_Line line(args, {{"--format", Takes_Value}, {"--rules", Takes_Value}}, 0, Any_Number);
  std::string format = line.Choice("--format", "json", {"json", "csv", "xml"});
  int rules = Parse_Rules(line, 1);
  std::vector<std::string> paths = line.Positionals();
  if (paths.empty()) paths.push_back("-");
  if (std::count(paths.begin(), paths.end(), "-") > 1)
    throw Usage_Error("standard input (-) is read once: give it once");
  for (const std::string& path : paths) Line_Reader check(path);  // all readable, or none read

  Output_File output("-");
  if (format == "csv") output.Write("time,lat,lon,speed,track,locked\n");
  // The readings of every log in one XML document.
  if (format == "xml") output.Write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GPS_READINGS>\n");
  std::vector<std::string> failures;
  for (const std::string& path : paths)
    if (std::optional<std::string> failure = Decode_Log(path, format, rules, output))
      failures.push_back(*failure);
  if (format == "xml") output.Write("</GPS_READINGS>\n");
  output.Commit();
  if (failures.empty()) return 0;
  std::fflush(stdout);
  for (std::size_t i = 0; i + 1 < failures.size(); ++i)
    std::fprintf(stderr, "morvek decode: %s\n", failures[i].c_str());
  throw Failure(failures.back());
}

}  // namespace

const Command Decode_Command{
    "decode", "NMEA log in, one line per RMC fix out (JSON, CSV or XML)",
    "usage: morvek decode [--format json|csv|xml] [--rules 0|1] [FILE|-]...\n"
    "\n"
    "Reads NMEA 0183 logs (files, or standard input when FILE is \"-\" or absent) and\n"
    "writes one line per RMC fix that decodes, the logs one after the other.\n"
    "\n"
    "  --format json  (default) {\"time\":\"2009-08-01T19:49:11Z\",\"lat\":..,\"lon\":..,\n"
    "                 \"speed\":..,\"track\":..,\"locked\":true}: time in UTC, lat and lon in\n"
    "                 degrees (north and east positive), speed in knots, track in degrees\n"
    "                 from true north (null when the sentence left the course empty)\n"
    "  --format csv   the same fields, with a header line\n"
    "  --format xml   one XML document: a GPS_READINGS element holding the library's\n"
    "                 GPS_READING element of each fix, one per line\n"
    "  --rules 1      (default) any receiver: the RMC sentence of every talker ($GPRMC,\n"
    "                 $GNRMC, $GARMC, ...), since decoding a log should show every fix\n"
    "                 it holds\n"
    "  --rules 0      the receiver's own rules: $GPRMC only, every field present\n"
    "\n"
    "A summary of each log goes to standard error: lines, RMC sentences, fixes written,\n"
    "how many of them unlocked (status V), and sentences that did not decode. Exit\n"
    "status 1 when nothing decodes in a log (the others are written all the same).\n",
    Run};

}  // namespace morvek::tool
