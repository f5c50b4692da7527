#pragma once
// The RMC (recommended minimum) sentence as plain values: one pure function from the
// sentence text to a struct of optional fields. It allocates nothing, touches no object
// and shows nothing; what an absent or unreadable field means is the caller's to decide
// (the receiver stores field by field, GPS_Reading::Load_from_NMEA all or nothing). It is
// the RMC decoder of every rule set: rule sets 0 and 1 use its struct as it stands, and
// the RMC entry of the sentence table (sentence_kinds.hpp) reads through it too.
//
//   $GPRMC,123456.00,A,3544.032,N,07844.867,W,012.3,180.0,010101,009.0,W,A,V*hh
//   0      1         2 3        4 5         6 7     8     9      10    11 12 13
//
// Fields 12 (mode, NMEA 2.3) and 13 (navigational status, NMEA 4.1) are optional. Only
// the first 14 fields are split; the work is bounded by the text's length.

#include <cstddef>
#include <optional>
#include <string_view>

#include "nmea/nmea_fields.hpp"
#include "nmea/nmea_sentence.hpp"

namespace morvek::detail {

// How the checksum suffix ("*hh" at the end) is read.
enum class Checksum_Suffix {
  Attached,  // it stays on the last field, which then reads as written; never verified
  Separate,  // it is taken off the last field first, and verified
};

struct Rmc_Sentence {
  std::string_view identifier;  // field 0 as written, e.g. "$GPRMC"
  std::string_view talker;      // "GP", "GN", ... when field 0 is "$", two capitals, "RMC"
  Nmea_Fields fields;           // the split fields, their count included

  bool checksum_present = false;         // the text ends in "*" and two hexadecimal digits
  std::optional<bool> checksum_matches;  // whether it matched; only when read Separate

  // Each below is nullopt when its field is absent or does not read. Single-letter fields
  // hold their letter only when the field is exactly one character.
  std::optional<char> status;                // 2: 'A' valid fix, 'V' no valid fix
  std::optional<Nmea_Time> time;             // 1: hhmmss, any fraction ignored
  std::optional<Nmea_Date> date;             // 9: ddmmyy
  std::optional<float> latitude;             // 3: ddmm.mmmm as degrees, hemisphere not applied
  std::optional<char> latitude_hemisphere;   // 4: 'N' or 'S'
  std::optional<float> longitude;            // 5: dddmm.mmmm as degrees
  std::optional<char> longitude_hemisphere;  // 6: 'E' or 'W'
  std::optional<float> speed_knots;          // 7: speed over ground
  std::optional<float> course;               // 8: track made good, degrees from true north
  std::optional<float> magnetic_variation;   // 10: degrees
  std::optional<char> variation_hemisphere;  // 11: 'E' or 'W'
  std::optional<char> mode;                  // 12: A D E F M N P R S ('N' data not valid)
  std::optional<char> navigational_status;   // 13: S C U V

  // Latitude and longitude with the hemisphere's sign: exactly "S" or "W" negates, any
  // other text (also "s", or an empty field) leaves the value as it is.
  std::optional<float> Signed_Latitude() const noexcept {
    if (!latitude) return std::nullopt;
    return latitude_hemisphere == 'S' ? -*latitude : *latitude;
  }
  std::optional<float> Signed_Longitude() const noexcept {
    if (!longitude) return std::nullopt;
    return longitude_hemisphere == 'W' ? -*longitude : *longitude;
  }
  // The fix time (UTC date serial) when both the date and the time read.
  std::optional<double> Fix_Time() const {
    if (!date || !time) return std::nullopt;
    return Nmea_Serial(*date, *time);
  }
  // True when field i is present and empty (a receiver leaving a value out).
  bool Empty(std::size_t i) const noexcept { return fields.Has(i) && fields[i].empty(); }
};

// Reads any sentence as RMC fields; the identifier is reported, not required (see
// `talker`). Never throws.
Rmc_Sentence Parse_Rmc(std::string_view sentence,
                       Checksum_Suffix suffix = Checksum_Suffix::Attached) noexcept;

}  // namespace morvek::detail
