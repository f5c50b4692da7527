// The sentences about the satellites: GSA (those used, the fix mode and the dilutions of
// precision) and GSV (those in view), with the numbering of each satellite system.

#include "nmea/sentence_fields.hpp"
#include "nmea/sentence_kinds.hpp"

namespace morvek::detail {

using namespace sentence_fields;

Gnss_System System_Of_Talker(const char t[2]) noexcept {
  auto is = [t](const char* name) { return t[0] == name[0] && t[1] == name[1]; };
  if (is("GP")) return Gnss_System::GPS;
  if (is("GL")) return Gnss_System::GLONASS;
  if (is("GA")) return Gnss_System::Galileo;
  if (is("GB") || is("BD")) return Gnss_System::BeiDou;
  if (is("GQ") || is("QZ")) return Gnss_System::QZSS;
  if (is("GI")) return Gnss_System::NavIC;
  return Gnss_System::Unknown;
}

Gnss_System System_Of_Id(std::int32_t id) noexcept {
  switch (id) {
    case 1:
      return Gnss_System::GPS;
    case 2:
      return Gnss_System::GLONASS;
    case 3:
      return Gnss_System::Galileo;
    case 4:
      return Gnss_System::BeiDou;
    case 5:
      return Gnss_System::QZSS;
    case 6:
      return Gnss_System::NavIC;
    default:
      return Gnss_System::Unknown;
  }
}

// NMEA's satellite numbers: GPS 1-32, SBAS 33-64 (PRN - 87), GLONASS 65-96 (slot + 64),
// QZSS 193-202 (PRN - 192 + 192), BeiDou 201-263 or 401-463 (before 4.11), Galileo
// 301-336; under a system's own talker its own numbers 1-63 as well.
Nmea_Satellite Satellite_Of(Gnss_System talker, std::int32_t n) noexcept {
  Nmea_Satellite s;
  auto set = [&](Gnss_System system, std::int32_t id) {
    s.system = system;
    s.id = static_cast<std::int16_t>(id);
  };
  if (n >= 33 && n <= 64 && talker != Gnss_System::BeiDou && talker != Gnss_System::Galileo) {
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

//   $GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1,1*hh   (the system id from NMEA 4.10)
bool Decode_Gsa(const Split_Sentence& f, Nmea_Update& u) noexcept {
  std::int32_t mode;
  if (!nmea_values::Whole(f[2], mode) || mode < 1 || mode > 3) return false;
  u.fix.extras.mode = static_cast<std::int16_t>(mode);
  u.set |= Nmea_Update::Mode;
  Lock(mode >= 2, u);
  // Twelve satellite fields as a rule (some receivers send more), then PDOP, HDOP, VDOP
  // and, from NMEA 4.10, a system id.
  std::size_t count = f.count < Split_Sentence::Capacity ? f.count : Split_Sentence::Capacity;
  std::int32_t system_id = 0;
  std::size_t dops = count - 3;
  if (count >= 19 && f[count - 1].size() == 1 && nmea_values::Whole(f[count - 1], system_id) &&
      System_Of_Id(system_id) != Gnss_System::Unknown) {
    dops = count - 4;
  } else {
    system_id = 0;
  }
  Number_Into(f, dops, u.fix.extras.pdop, u, Nmea_Update::Dop);
  Number_Into(f, dops + 1, u.fix.extras.hdop, u, Nmea_Update::Dop);
  Number_Into(f, dops + 2, u.fix.extras.vdop, u, Nmea_Update::Dop);
  Gnss_System talker = system_id ? System_Of_Id(system_id) : System_Of_Talker(u.talker);
  for (std::size_t i = 3; i < dops && u.used_count < u.used_ids.size(); ++i) {
    std::int32_t id;
    if (!nmea_values::Whole(f[i], id)) continue;
    Nmea_Satellite s = Satellite_Of(talker, id);
    if (s.system == Gnss_System::Unknown) continue;
    if (u.used_count == 0) u.used_system = s.system;
    if (s.system != u.used_system) u.used_system = Gnss_System::Unknown;  // a mixed list
    u.used_ids[u.used_count++] = static_cast<std::int16_t>(id);
  }
  if (u.used_count > 0) u.set |= Nmea_Update::Used_Satellites;
  if (system_id) u.used_system = System_Of_Id(system_id);
  return true;
}

//   $GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00,1*hh
// Up to four satellites (number, elevation, azimuth, signal strength), then from NMEA
// 4.10 a signal id.
bool Decode_Gsv(const Split_Sentence& f, Nmea_Update& u) noexcept {
  std::int32_t messages, number;
  if (!nmea_values::Whole(f[1], messages) || !nmea_values::Whole(f[2], number) || messages < 1 ||
      messages > 99 || number < 1 || number > messages)
    return false;
  u.sky_messages = static_cast<std::uint8_t>(messages);
  u.sky_number = static_cast<std::uint8_t>(number);
  Count_Into(f, 3, u.fix.extras.satellites_in_view, u, Nmea_Update::Satellites_In_View);
  std::size_t count = f.count < Split_Sentence::Capacity ? f.count : Split_Sentence::Capacity;
  std::size_t rest = count > 4 ? count - 4 : 0;
  if (rest % 4 == 1) --rest;  // the signal id
  const Gnss_System talker = System_Of_Talker(u.talker);
  for (std::size_t at = 4; at < 4 + rest && u.satellite_count < u.satellites.size(); at += 4) {
    std::int32_t id;
    if (!nmea_values::Whole(f[at], id)) continue;
    Nmea_Satellite s = Satellite_Of(talker, id);
    if (s.system == Gnss_System::Unknown) continue;
    std::int32_t value;
    if (nmea_values::Signed_Whole(f[at + 1], value) && value >= -90 && value <= 90)
      s.elevation = static_cast<std::int16_t>(value);
    if (nmea_values::Signed_Whole(f[at + 2], value) && value >= 0 && value <= 360)
      s.azimuth = static_cast<std::int16_t>(value % 360);
    if (at + 3 < count && nmea_values::Signed_Whole(f[at + 3], value) && value >= 0 && value <= 99)
      s.snr = static_cast<std::int16_t>(value);
    u.satellites[u.satellite_count++] = s;
  }
  u.set |= Nmea_Update::Sky;
  return true;
}

}  // namespace morvek::detail
