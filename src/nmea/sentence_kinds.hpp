#pragma once
// The table of sentence kinds the complete-fix decoder reads: one entry per kind, with
// the least number of fields (the identifier counted) it needs and the pure function that
// turns its fields into an update. Adding a sentence is one entry and one function.
//
//   {"RMC", 10, Decode_Rmc}, {"GGA", 10, Decode_Gga}, ...
//
// A decode function sets the Nmea_Update fields the sentence states and their bits in
// `set`; a field that is empty or does not read is left unset. It returns false when a
// field the kind cannot do without is missing (then the sentence is not used at all).

#include <cstdint>
#include <span>
#include <string_view>

#include "morvek/nmea.hpp"
#include "nmea/nmea_values.hpp"

namespace morvek::detail {

using Sentence_Decoder = bool (*)(const nmea_values::Split_Sentence& fields,
                                  Nmea_Update& update) noexcept;

struct Sentence_Kind {
  std::string_view name;  // "RMC"; the proprietary PGRMZ by its whole name
  Nmea_Kind kind;
  std::uint8_t min_fields;
  Sentence_Decoder decode;
};

// Every kind, in Nmea_Kind order (RMC first).
std::span<const Sentence_Kind> Sentence_Kinds() noexcept;
// The entry for an identifier ("$GNGGA", "$PGRMZ"), or nullptr.
const Sentence_Kind* Sentence_Kind_Of(std::string_view identifier) noexcept;

bool Decode_Rmc(const nmea_values::Split_Sentence& f, Nmea_Update& u) noexcept;
bool Decode_Gga(const nmea_values::Split_Sentence& f, Nmea_Update& u) noexcept;
bool Decode_Gns(const nmea_values::Split_Sentence& f, Nmea_Update& u) noexcept;
bool Decode_Gll(const nmea_values::Split_Sentence& f, Nmea_Update& u) noexcept;
bool Decode_Vtg(const nmea_values::Split_Sentence& f, Nmea_Update& u) noexcept;
bool Decode_Gsa(const nmea_values::Split_Sentence& f, Nmea_Update& u) noexcept;
bool Decode_Gsv(const nmea_values::Split_Sentence& f, Nmea_Update& u) noexcept;
bool Decode_Zda(const nmea_values::Split_Sentence& f, Nmea_Update& u) noexcept;
bool Decode_Gst(const nmea_values::Split_Sentence& f, Nmea_Update& u) noexcept;
bool Decode_Gbs(const nmea_values::Split_Sentence& f, Nmea_Update& u) noexcept;
bool Decode_Pgrmz(const nmea_values::Split_Sentence& f, Nmea_Update& u) noexcept;

// The system of a talker ("GP" GPS, "GL" GLONASS, "GA" Galileo, "GB"/"BD" BeiDou,
// "GQ"/"QZ" QZSS, "GI" NavIC; "GN" and others Unknown), of an NMEA 4.10 system id
// (1 GPS ... 6 NavIC), and a satellite's own number from the number NMEA gives it.
Gnss_System System_Of_Talker(const char talker[2]) noexcept;
Gnss_System System_Of_Id(std::int32_t system_id) noexcept;
Nmea_Satellite Satellite_Of(Gnss_System talker_system, std::int32_t nmea_id) noexcept;

}  // namespace morvek::detail
