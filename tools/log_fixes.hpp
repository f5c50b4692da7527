#pragma once
// One pass over a log: each line through a Fix_Reader, the fixes handed on as they
// complete. decode, import, fences and view read their logs this way.

#include <functional>
#include <string>
#include <vector>

#include "line_reader.hpp"
#include "nmea_fixes.hpp"

namespace morvek::tool {

// Reads every line of `input` through `reader`. `take` gets the fixes each line completes
// (not called for a line that completes none) and, once at the end, those the end of the
// log completes (maybe none); the vector is emptied after each call. `before_line`, when
// given, runs before each line (a check for an interrupt). The reader's tally, with the
// lines counted.
Decode_Tally Read_Log(Line_Reader& input, Fix_Reader& reader,
                      const std::function<void(std::vector<Fix>&)>& take,
                      const std::function<void()>& before_line = {});

// "nothing decodes in NAME (SUMMARY)", with "; the input holds binary data" inside the
// parentheses when it does; NAME as a terminal shows it.
std::string Nothing_Decodes(const Line_Reader& input, const Decode_Tally& tally);

}  // namespace morvek::tool
