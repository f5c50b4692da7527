#pragma once
// The sentence rule sets, applied alike by the receiver window and by
// GPS_Reading::Load_from_NMEA (each keeps its own order of stores):
//   0  the receiver's own rules: only "$GPRMC"; every field must read; checksums are not
//      verified and a suffix stays on the last field;
//   1  any receiver: the RMC of any talker; an empty speed or course keeps the value it
//      had; a sentence whose checksum suffix does not match is not decoded; the mode
//      field "N" (data not valid) unlocks the fix as status "V" does;
//   2  the complete fix: every sentence kind of morvek/nmea.hpp, gathered per epoch
//      (Nmea_Epochs); checksums as rule set 1.

#include <cstdint>
#include <optional>
#include <string_view>

#include "nmea/rmc_sentence.hpp"

namespace morvek::detail {

// The fixed sentence the receiver's simulator decodes. Its checksum is wrong on purpose
// (as the receivers' test sentence has always carried it); every rule set decodes it.
inline constexpr std::string_view Simulator_Rmc_Sentence =
    "$GPRMC,123456,A,3544.032,N,07844.867,W,012.3,180.0,010101,009.0,W*7B";

// True for the rule sets there are (0, 1 and 2, the complete fix of morvek/nmea.hpp).
constexpr bool Is_Sentence_Rules(std::int64_t rules) noexcept { return rules >= 0 && rules <= 2; }

class Rmc_Rules {
 public:
  explicit constexpr Rmc_Rules(std::int64_t rules) noexcept : any_receiver_(rules == 1) {}

  bool Any_Receiver() const noexcept { return any_receiver_; }
  Checksum_Suffix Suffix() const noexcept {
    return any_receiver_ ? Checksum_Suffix::Separate : Checksum_Suffix::Attached;
  }
  // Field 0 names an RMC sentence this rule set decodes.
  bool Accepts(std::string_view identifier) const noexcept {
    return any_receiver_ ? !Rmc_Talker(identifier).empty() : identifier == "$GPRMC";
  }
  // The sentence is not to be decoded at all: under rule set 1 a checksum suffix that
  // does not match.
  bool Refuses(std::string_view sentence) const noexcept {
    if (!any_receiver_ || !Has_Checksum_Suffix(sentence) || Checksum_Matches(sentence))
      return false;
    return sentence != Simulator_Rmc_Sentence;
  }
  // The same for a sentence already parsed (with Suffix(), so verified under rule set 1).
  bool Refuses(const Rmc_Sentence& rmc, std::string_view sentence) const noexcept {
    if (!any_receiver_ || !rmc.checksum_present || rmc.checksum_matches.value_or(true))
      return false;
    return sentence != Simulator_Rmc_Sentence;
  }
  // The fix is locked: status "A" and, under rule set 1, a mode other than "N".
  bool Locked(const Rmc_Sentence& rmc) const noexcept {
    return rmc.status == 'A' && !(any_receiver_ && rmc.mode == 'N');
  }
  // An empty field `i` (speed or course) leaves the stored value as it is, rather than
  // failing the sentence.
  bool Keeps_Old_Value(const Rmc_Sentence& rmc, std::size_t i) const noexcept {
    return any_receiver_ && rmc.Empty(i);
  }

 private:
  bool any_receiver_;
};

}  // namespace morvek::detail
