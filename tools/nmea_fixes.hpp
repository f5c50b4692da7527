#pragma once
// From the lines of an NMEA log to fixes, under a sentence rule set:
//   0  the receiver's own rules: "$GPRMC" sentences, every field present;
//   1  any receiver: the RMC sentence of any talker ("$GNRMC", "$GARMC", ...), an empty
//      course or speed accepted, checksums verified where present, mode "N" unlocked.
// Load_Fix is the one place that turns a sentence into a reading; decode, import and the
// corpus checks all go through it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "command_line.hpp"
#include "morvek/gps_reading.hpp"

namespace morvek::tool {

// --rules 0|1 (Usage_Error for anything else).
int Parse_Rules(const Command_Line& line, int fallback);

// A fix as plain values (units as GPS_Reading's: degrees, knots, UTC date serial).
struct Fix {
  double gmt = 0;
  float latitude = 0, longitude = 0, speed = 0, direction = 0;
  bool locked = false;
  bool has_course = true;  // false when the sentence left its course field empty
};

// The sentence of a line, from its first "$" on as a receiver frames it ("" when none).
std::string_view Sentence_Of(std::string_view line);

// True when `sentence` is an RMC sentence under the rule set.
bool Is_Rmc(std::string_view sentence, int rules);

// Loads an RMC sentence into `reading` under the rule set: true when it loaded (the reading
// then holds the fix), false with the reading unchanged when it does not decode. Under the
// receiver's rules every field must convert; under the any-receiver rules an empty course
// or speed keeps the reading's value and a checksum that does not match refuses the
// sentence (GPS_Reading::Load_from_NMEA with the rule set).
bool Load_Fix(GPS_Reading& reading, std::string_view sentence, int rules);

// The fix a reading holds; `has_course` from the sentence it was loaded from.
Fix Fix_Of(const GPS_Reading& reading, std::string_view sentence);

// Counts of one pass over a log.
struct Decode_Tally {
  std::size_t lines = 0, rmc = 0, fixes = 0, unlocked = 0, undecodable = 0;
};

// "1234 lines, 56 RMC sentences, 50 fixes (4 unlocked), 6 undecodable"
std::string Summary_Of(const Decode_Tally& tally);

}  // namespace morvek::tool
