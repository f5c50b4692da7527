#include "nmea_fixes.hpp"

#include "counted_text.hpp"

namespace morvek::tool {
namespace {

bool Is_Capital(char c) { return c >= 'A' && c <= 'Z'; }

// Field `index` of a sentence (fields split at ","; the last one ends at "*"), or nullopt
// when the sentence has fewer fields.
std::optional<std::string_view> Field(std::string_view sentence, std::size_t index) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < index; ++i) {
    std::size_t comma = sentence.find(',', start);
    if (comma == std::string_view::npos) return std::nullopt;
    start = comma + 1;
  }
  std::size_t end = sentence.find_first_of(",*", start);
  return sentence.substr(start, end == std::string_view::npos ? end : end - start);
}

}  // namespace

int Parse_Rules(const Command_Line& line, int fallback) {
  return static_cast<int>(line.Whole_Number("--rules", fallback, 0, 1));
}

std::string_view Sentence_Of(std::string_view line) {
  std::size_t dollar = line.find('$');
  return dollar == std::string_view::npos ? std::string_view() : line.substr(dollar);
}

bool Is_Rmc(std::string_view sentence, int rules) {
  if (rules == 0) return sentence.substr(0, 7) == "$GPRMC,";
  return sentence.size() >= 7 && sentence[0] == '$' && Is_Capital(sentence[1]) &&
         Is_Capital(sentence[2]) && sentence.substr(3, 4) == "RMC,";
}

bool Load_Fix(GPS_Reading& reading, std::string_view sentence, int rules) {
  // One string kept for the whole run: a sentence fits in it without a new allocation.
  thread_local std::string text;
  text.assign(sentence);
  return reading.Load_from_NMEA(text, rules);
}

Fix Fix_Of(const GPS_Reading& reading, std::string_view sentence) {
  std::optional<std::string_view> course = Field(sentence, 8);
  return Fix{reading.GMT(),       reading.Latitude(), reading.Longitude(),       reading.Speed(),
             reading.Direction(), reading.Locked(),   course && !course->empty()};
}

std::string Summary_Of(const Decode_Tally& t) {
  return Counted(t.lines, "line", "lines") + ", " +
         Counted(t.rmc, "RMC sentence", "RMC sentences") + ", " + Counted(t.fixes, "fix", "fixes") +
         " (" + std::to_string(t.unlocked) + " unlocked), " + std::to_string(t.undecodable) +
         " undecodable";
}

}  // namespace morvek::tool
