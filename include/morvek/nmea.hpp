#pragma once
// The NMEA 0183 sentence decoder, usable without a GPS object.
//
// Decode_Nmea_Sentence turns one sentence into an Nmea_Update: the values it states, as a
// plain fix (every field optional) with a mask of what it set. It is a pure function: no
// allocation, no I/O, work bounded by the sentence's length; it never throws. Nmea_Epochs
// gathers the updates of one time of day (an epoch) into one complete fix, as the
// receiver does under rule set 2.
//
// Sentences of any talker ("$GP", "$GN", "$GL", "$GA", "$GB", "$BD", "$GQ", ...):
//   RMC  time, status, position, speed, course, date, magnetic variation, mode (2.3),
//        navigational status (4.1)
//   GGA  time, position, fix quality, satellites used, HDOP, altitude, geoid separation
//   GNS  time, position, mode letters per system, satellites used, HDOP, altitude,
//        geoid separation
//   GLL  position, time, status, mode
//   VTG  course, speed (the older form without unit letters too)
//   GSA  fix mode, the satellites used, PDOP, HDOP, VDOP, system id (4.10)
//   GSV  satellites in view with elevation, azimuth and signal strength, signal id (4.10)
//   ZDA  time and date
//   GST  1-sigma errors of latitude, longitude and altitude
//   GBS  time (the epoch's); PGRMZ altitude (feet, Garmin)
// A sentence starts with "$"; a "*hh" checksum suffix (either case) must match when
// present; sentences may be longer than 82 characters. Mode letters: A D E F M N P R S,
// and C U; "N" (and "V" status) mean no valid fix.
//
// Example:
//   morvek::Nmea_Update u;
//   if (morvek::Decode_Nmea_Sentence("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,"
//                                    "545.4,M,46.9,M,,*47", u) == morvek::Nmea_Kind::GGA)
//     use(*u.fix.extras.altitude);  // 545.4

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "morvek/export.hpp"
#include "morvek/fix.hpp"

namespace morvek {

enum class Nmea_Kind : std::uint8_t {
  None,
  RMC,
  GGA,
  GNS,
  GLL,
  VTG,
  GSA,
  GSV,
  ZDA,
  GST,
  GBS,
  PGRMZ
};
// "RMC", "GGA", ... ("" for None).
MORVEK_EXPORT std::string_view Nmea_Kind_Name(Nmea_Kind kind) noexcept;

// Satellite systems, with gpsd's names for their satellite numbers.
enum class Gnss_System : std::uint8_t { Unknown, GPS, SBAS, GLONASS, Galileo, BeiDou, QZSS, NavIC };
// "GPS", "SBAS", "GLONASS", "Galileo", "BeiDou", "QZSS", "NavIC" ("" for Unknown).
MORVEK_EXPORT std::string_view Gnss_System_Name(Gnss_System system) noexcept;

// One satellite in view. `id` is the system's own number (GPS PRN 1-32, SBAS PRN
// 120-158, GLONASS slot 1-32 from NMEA's 65-96, Galileo 1-36, BeiDou 1-63 from NMEA
// 4.11's 1-63 or the older 201-263, QZSS 1-10 from NMEA's 193-202).
struct Nmea_Satellite {
  Gnss_System system = Gnss_System::Unknown;
  std::int16_t id = 0;
  std::optional<std::int16_t> elevation;  // degrees above the horizon, 0-90
  std::optional<std::int16_t> azimuth;    // degrees from true north, 0-359
  std::optional<std::int16_t> snr;        // signal strength, dB-Hz (empty: not tracked)
  bool used = false;                      // in the fix (from GSA)
  bool operator==(const Nmea_Satellite&) const = default;
};

// What one sentence states.
struct Nmea_Update {
  enum Field : std::uint32_t {
    Time = 1u << 0,      // time_ms
    Date = 1u << 1,      // year, month, day
    Status = 1u << 2,    // fix.locked (a valid fix, or none)
    Position = 1u << 3,  // fix.latitude, fix.longitude
    Speed = 1u << 4,
    Course = 1u << 5,
    Altitude = 1u << 6,
    Geoid = 1u << 7,
    Quality = 1u << 8,
    Mode = 1u << 9,
    Satellites_Used = 1u << 10,
    Satellites_In_View = 1u << 11,
    Dop = 1u << 12,              // any of pdop, hdop, vdop
    Errors = 1u << 13,           // error_latitude, error_longitude, error_altitude
    Variation = 1u << 14,        // magnetic_variation
    Sky = 1u << 15,              // satellites[0, satellite_count) of GSV message sky_number
    Used_Satellites = 1u << 16,  // used_ids[0, used_count) of used_system (GSA)
  };

  Nmea_Kind kind = Nmea_Kind::None;
  char talker[2] = {0, 0};   // "GP", "GN", ...; "P" + the maker's letter for PGRMZ
  std::uint32_t set = 0;     // Field bits: what the sentence stated
  std::int32_t time_ms = 0;  // UTC time of day, milliseconds 0-86399999
  std::int16_t year = 0, month = 0, day = 0;
  Fix fix;  // gmt is never set: a sentence has a time of day, the epoch makes the serial

  // GSV: message sky_number of sky_messages, satellites_in_view in all.
  std::uint8_t sky_messages = 0, sky_number = 0;
  std::uint8_t satellite_count = 0;
  std::array<Nmea_Satellite, 4> satellites{};
  // GSA: the satellites of one system used in the fix.
  Gnss_System used_system = Gnss_System::Unknown;
  std::uint8_t used_count = 0;
  std::array<std::int16_t, 12> used_ids{};

  bool Has(std::uint32_t fields) const noexcept { return (set & fields) == fields; }
};

// The kind an identifier names ("$GPRMC", "$GNGGA": "$", two capital letters, the kind;
// "$PGRMZ"), from field 0 alone; None for any other.
MORVEK_EXPORT Nmea_Kind Nmea_Kind_Of(std::string_view sentence) noexcept;
// Field `index` of a sentence split at "," (field 0 is the identifier; a field ends at a
// "*" too, so the checksum is not part of the last one); empty when there is none.
MORVEK_EXPORT std::string_view Nmea_Field(std::string_view sentence, std::size_t index) noexcept;

// Decodes one sentence (from its "$" up to the line end, which may be left on or off).
// Returns its kind, or Nmea_Kind::None when it is of no kind above, its checksum does not
// match, or a field the kind needs does not read (then `out` holds nothing to use).
MORVEK_EXPORT Nmea_Kind Decode_Nmea_Sentence(std::string_view sentence, Nmea_Update& out) noexcept;

// The sentences of one time of day gathered into one fix.
//
// An epoch is complete when the receiver's last sentence of a cycle has arrived (learnt
// per receiver: the kind that closed the last two cycles), and at the latest when the
// first sentence of the next time of day arrives. Each epoch is handed out once. The
// date comes from RMC or ZDA and is carried to later epochs; a time of day that wraps
// past midnight moves it on, and a carried date never jumps more than 12 hours. Before
// any date is known the fallback date (Set_Fallback_Date) is used, if any; else the
// epoch's fix has no gmt.
//
// Example:
//   morvek::Nmea_Epochs epochs;
//   for (line : log) {
//     morvek::Nmea_Update u;
//     if (morvek::Decode_Nmea_Sentence(line, u) == morvek::Nmea_Kind::None) continue;
//     for (int i = 0, n = epochs.Add(u); i < n; ++i) use(epochs.Completed(i));
//   }
//   if (epochs.Finish()) use(epochs.Completed(0));
class MORVEK_EXPORT Nmea_Epochs {
 public:
  struct Epoch {
    Fix fix;
    std::optional<std::int32_t> time_ms;  // UTC time of day
    std::uint32_t set = 0;                // Nmea_Update fields stated in the epoch
    // A valid fix with a position (the receiver raises NewReading for it).
    bool Positioned() const noexcept { return fix.locked.value_or(false) && fix.Has_Position(); }
  };
  static constexpr std::size_t Satellite_Capacity = 128;

  Nmea_Epochs() = default;

  // Adds a decoded sentence; returns how many epochs it completed (0, 1 or 2: the
  // previous one and its own), available through Completed until the next call.
  int Add(const Nmea_Update& update) noexcept;
  // Completes the open epoch, if it holds anything (the end of a log); returns 0 or 1.
  int Finish() noexcept;
  const Epoch& Completed(int i) const noexcept { return completed_[i]; }

  // The date used before a sentence states one (UTC).
  void Set_Fallback_Date(int year, int month, int day) noexcept;
  // The kind learnt as the last sentence of a cycle (None until learnt).
  Nmea_Kind Cycle_End() const noexcept { return cycle_end_; }

  // The satellites in view of the last complete GSV report of each system, used flags
  // from the GSA sentences of the same epoch; ordered by system, then id.
  std::size_t Satellite_Count() const noexcept { return sky_count_; }
  const Nmea_Satellite& Satellite(std::size_t i) const noexcept { return sky_[i]; }

 private:
  struct Talker_View {
    char talker[2];
    std::int16_t count;
  };
  void Apply(const Nmea_Update& update) noexcept;
  void Apply_Sky(const Nmea_Update& update) noexcept;
  void Close(int& count) noexcept;
  void Publish_Sky() noexcept;
  std::optional<double> Serial_Of(std::int32_t time_ms) noexcept;

  // The open epoch.
  Epoch open_;
  bool open_has_data_ = false;
  Nmea_Kind last_kind_ = Nmea_Kind::None;  // the last sentence applied to it
  bool last_kind_ends_group_ = true;       // (for GSV: the last message of its group)
  bool status_from_position_ = false;      // a position sentence stated the lock
  bool hdop_from_position_ = false;        // ... or the HDOP
  bool combined_count_ = false;            // a "GN" sentence stated the satellites used
  bool epoch_date_stated_ = false;
  long open_day_ = 0;  // the stated date, days since 1899-12-30
  std::array<Talker_View, 8> view_{};
  std::size_t view_count_ = 0;
  std::optional<std::int32_t> emitted_time_;  // of the last epoch handed out
  Epoch completed_[2];

  Nmea_Kind cycle_end_ = Nmea_Kind::None;
  Nmea_Kind candidate_end_ = Nmea_Kind::None;

  // The carried date (a day number) and the last epoch's serial.
  std::optional<long> carried_day_;
  std::optional<double> last_serial_;
  std::optional<long> fallback_day_;

  // Satellites: what the GSV and GSA sentences of the open epoch said, and the last view.
  std::array<Nmea_Satellite, Satellite_Capacity> building_{};
  std::size_t building_count_ = 0;
  std::array<Nmea_Satellite, 64> used_{};
  std::size_t used_count_ = 0;
  std::array<Nmea_Satellite, Satellite_Capacity> sky_{};
  std::size_t sky_count_ = 0;
};

}  // namespace morvek
