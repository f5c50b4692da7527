#pragma once
// The table of sentence kinds the complete-fix decoder reads: one entry per kind, with
// the least number of fields (the identifier counted) it needs and the pure function that
// turns its fields into an update. Adding a sentence is one entry and one function.
//
//   {"RMC", 10, Decode_Rmc}, {"GGA", 10, Decode_Gga}, ...
//
// A kind whose sentences list satellites (GSA, GSV) has a second function that reads the
// rest alone, for callers that keep only the fix.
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
  // The same without the satellites, for a kind that lists them (Nmea_Detail::Fix).
  Sentence_Decoder decode_fix = nullptr;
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
bool Decode_Gsa_Fix(const nmea_values::Split_Sentence& f, Nmea_Update& u) noexcept;
bool Decode_Gsv_Fix(const nmea_values::Split_Sentence& f, Nmea_Update& u) noexcept;
bool Decode_Zda(const nmea_values::Split_Sentence& f, Nmea_Update& u) noexcept;
bool Decode_Gst(const nmea_values::Split_Sentence& f, Nmea_Update& u) noexcept;
bool Decode_Gbs(const nmea_values::Split_Sentence& f, Nmea_Update& u) noexcept;
bool Decode_Pgrmz(const nmea_values::Split_Sentence& f, Nmea_Update& u) noexcept;

// A satellite by its system and its own number in that system.
struct Satellite_Number {
  Gnss_System system = Gnss_System::Unknown;
  std::int16_t id = 0;
};

// The system of a talker ("GP" GPS, "GL" GLONASS, "GA" Galileo, "GB"/"BD" BeiDou,
// "GQ"/"QZ" QZSS, "GI" NavIC; "GN" and others Unknown), of an NMEA 4.10 system id
// (1 GPS ... 6 NavIC), and a satellite's own number from the number NMEA gives it
// (system Unknown for a number outside every range).
Gnss_System System_Of_Talker(const char talker[2]) noexcept;
Gnss_System System_Of_Id(std::int32_t system_id) noexcept;
// NMEA's satellite numbers: GPS 1-32, SBAS 33-64 (PRN - 87), GLONASS 65-96 (slot + 64),
// QZSS 193-202 (PRN - 192 + 192), BeiDou 201-263 or 401-463 (before 4.11), Galileo
// 301-336; under a system's own talker its own numbers 1-63 as well.
inline Satellite_Number Satellite_Of(Gnss_System talker, std::int32_t n) noexcept {
  Satellite_Number s;
  auto set = [&](Gnss_System system, std::int32_t id) {
    s.system = system;
    s.id = static_cast<std::int16_t>(id);
  };
  if (n >= 1 && n <= 32) {  // the most common case first: no other range holds it
    set(talker == Gnss_System::Unknown ? Gnss_System::GPS : talker, n);
  } else if (n >= 33 && n <= 64 && talker != Gnss_System::BeiDou &&
             talker != Gnss_System::Galileo) {
    set(Gnss_System::SBAS, n + 87);
  } else if (n >= 120 && n <= 158) {
    set(Gnss_System::SBAS, n);
  } else if (n >= 65 && n <= 96 && talker != Gnss_System::BeiDou) {
    set(Gnss_System::GLONASS, n - 64);
  } else if (n >= 193 && n <= 202) {
    set(Gnss_System::QZSS, n - 192);
  } else if (n >= 201 && n <= 263) {
    set(Gnss_System::BeiDou, n - 200);
  } else if (n >= 301 && n <= 336) {
    set(Gnss_System::Galileo, n - 300);
  } else if (n >= 401 && n <= 463) {
    set(Gnss_System::BeiDou, n - 400);
  } else if (n >= 1 && n <= 63) {
    set(talker == Gnss_System::Unknown ? Gnss_System::GPS : talker, n);
  }
  return s;  // Unknown for a number outside every range
}

}  // namespace morvek::detail
