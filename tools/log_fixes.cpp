/*
 * Feeds a log line by line to a decoder and hands the fixes on in batches, then passes on what the
 * decoder still held at the end; a second function words the message for input that gave nothing.
 */
#include "log_fixes.hpp"

#include "morvek/text.hpp"

namespace morvek::tool {

Decode_Tally Read_Log(Line_Reader& input, Fix_Reader& reader,
                      const std::function<void(std::vector<Fix>&)>& take,
                      const std::function<void()>& before_line) {
  std::vector<Fix> fixes;  // the fixes of one line (an epoch's end under rule set 2)
  std::string_view line;
  while (input.Next(line)) {
    if (before_line) before_line();
    reader.Line(line, fixes);
    if (fixes.empty()) continue;
    take(fixes);
    fixes.clear();
  }
  reader.Finish(fixes);
  take(fixes);
  Decode_Tally tally = reader.Tally();
  // The count is taken from the input after the loop, once all lines are read.
  tally.lines = input.Lines();
  return tally;
}

std::string Nothing_Decodes(const Line_Reader& input, const Decode_Tally& tally) {
  return "nothing decodes in " + Terminal_Text(input.Name()) + " (" + Summary_Of(tally) +
         (input.Saw_Binary() ? "; the input holds binary data)" : ")");
}

}  // namespace morvek::tool
