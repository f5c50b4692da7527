// Nmea_Epochs: the sentences of one time of day gathered into one fix.
//
// A receiver sends a cycle of sentences per fix (RMC, GGA, GSA, GSV...), in an order of
// its own. An epoch ends for certain when the next time of day begins; it can end earlier,
// right after the receiver's last sentence of a cycle, once that kind is known: the kind
// that was last before a new time of day in two cycles running. Sentences without a time
// (GSA, GSV, VTG) belong to the epoch they arrive in.

#include <algorithm>
#include <cmath>

#include "common/date_text.hpp"
#include "morvek/nmea.hpp"
#include "nmea/sentence_kinds.hpp"

namespace morvek {
namespace {

bool Gives_Position(Nmea_Kind kind) {
  return kind == Nmea_Kind::RMC || kind == Nmea_Kind::GGA || kind == Nmea_Kind::GNS ||
         kind == Nmea_Kind::GLL;
}

}  // namespace

void Nmea_Epochs::Set_Fallback_Date(int year, int month, int day) noexcept {
  fallback_day_ = detail::Day_Number(year, month, day);
}

int Nmea_Epochs::Add(const Nmea_Update& u) noexcept {
  int count = 0;
  if (u.Has(Nmea_Update::Time)) {
    if (open_has_data_ && open_.time_ms && *open_.time_ms != u.time_ms) {
      // A new time of day: the open epoch is complete. What came last in it is the
      // receiver's last sentence of a cycle, when it was so the cycle before as well.
      Nmea_Kind last = last_kind_ends_group_ ? last_kind_ : Nmea_Kind::None;
      if (last != Nmea_Kind::None && last == candidate_end_) {
        cycle_end_ = last;
      } else {
        candidate_end_ = last;
      }
      Close(count);
    } else if (!open_has_data_ && emitted_time_ && *emitted_time_ == u.time_ms) {
      // A sentence of an epoch already handed out: the cycle does not end where it was
      // thought to, so the next epochs end at the next time of day until it is learnt anew.
      cycle_end_ = Nmea_Kind::None;
      candidate_end_ = Nmea_Kind::None;
      return count;
    }
  }
  Apply(u);
  const bool ends_group = u.kind != Nmea_Kind::GSV || u.sky_number == u.sky_messages;
  if (cycle_end_ != Nmea_Kind::None && u.kind == cycle_end_ && ends_group && open_.time_ms)
    Close(count);
  return count;
}

int Nmea_Epochs::Finish() noexcept {
  int count = 0;
  if (open_has_data_) Close(count);
  return count;
}

void Nmea_Epochs::Apply(const Nmea_Update& u) noexcept {
  Fix& fix = open_.fix;
  Fix_Extras& x = fix.extras;
  const Fix_Extras& ux = u.fix.extras;
  open_has_data_ = true;
  open_.set |= u.set;
  last_kind_ = u.kind;
  last_kind_ends_group_ = u.kind != Nmea_Kind::GSV || u.sky_number == u.sky_messages;
  if (u.Has(Nmea_Update::Time)) open_.time_ms = u.time_ms;
  if (u.Has(Nmea_Update::Date)) {
    open_day_ = detail::Day_Number(u.year, u.month, u.day);
    epoch_date_stated_ = true;
  }
  if (u.Has(Nmea_Update::Status)) {
    // The position sentences decide; GSA's fix mode only when none of them spoke.
    const bool from_position = Gives_Position(u.kind);
    if (from_position && !status_from_position_) {
      fix.locked = *u.fix.locked;
      status_from_position_ = true;
    } else if (from_position || !status_from_position_) {
      fix.locked = fix.locked.value_or(false) || *u.fix.locked;
    }
  }
  // The latest position wins, but one of a sentence without a fix never replaces one with.
  if (u.Has(Nmea_Update::Position) &&
      (u.fix.locked.value_or(true) || !fix.Has_Position() || !fix.locked.value_or(false))) {
    fix.latitude = u.fix.latitude;
    fix.longitude = u.fix.longitude;
  }
  if (u.Has(Nmea_Update::Speed)) fix.speed = u.fix.speed;
  if (u.Has(Nmea_Update::Course)) fix.direction = u.fix.direction;
  if (u.Has(Nmea_Update::Altitude) && (u.kind != Nmea_Kind::PGRMZ || !x.altitude))
    x.altitude = ux.altitude;
  if (u.Has(Nmea_Update::Geoid)) x.geoid_separation = ux.geoid_separation;
  if (u.Has(Nmea_Update::Quality)) x.quality = ux.quality;
  if (u.Has(Nmea_Update::Mode)) x.mode = ux.mode;
  // A combined fix's count (talker "GN") stands over one system's (a GPGGA beside it).
  const bool combined = u.talker[0] == 'G' && u.talker[1] == 'N';
  if (u.Has(Nmea_Update::Satellites_Used) && (combined || !combined_count_)) {
    x.satellites_used = ux.satellites_used;
    combined_count_ = combined_count_ || combined;
  }
  if (u.Has(Nmea_Update::Dop)) {
    // The HDOP of the fix's own sentence (GGA, GNS) stands over GSA's.
    const bool from_position = Gives_Position(u.kind);
    if (ux.pdop) x.pdop = ux.pdop;
    if (ux.hdop && (from_position || !hdop_from_position_)) x.hdop = ux.hdop;
    if (ux.vdop) x.vdop = ux.vdop;
    hdop_from_position_ = hdop_from_position_ || (from_position && ux.hdop);
  }
  if (u.Has(Nmea_Update::Errors)) {
    if (ux.error_latitude) x.error_latitude = ux.error_latitude;
    if (ux.error_longitude) x.error_longitude = ux.error_longitude;
    if (ux.error_altitude) x.error_altitude = ux.error_altitude;
  }
  if (u.Has(Nmea_Update::Variation)) x.magnetic_variation = ux.magnetic_variation;
  if (u.Has(Nmea_Update::Satellites_In_View)) {
    // Each talker states its own count (once per signal from NMEA 4.10): the epoch's is
    // the sum over talkers of the largest each stated.
    std::size_t i = 0;
    while (i < view_count_ &&
           !(view_[i].talker[0] == u.talker[0] && view_[i].talker[1] == u.talker[1]))
      ++i;
    if (i == view_count_ && i < view_.size())
      view_[view_count_++] = {{u.talker[0], u.talker[1]}, 0};
    if (i < view_count_)
      view_[i].count = std::max<std::int16_t>(view_[i].count, *ux.satellites_in_view);
    std::int16_t sum = 0;
    for (std::size_t j = 0; j < view_count_; ++j)
      sum = static_cast<std::int16_t>(sum + view_[j].count);
    x.satellites_in_view = sum;
  }
  if (u.Has(Nmea_Update::Sky)) Apply_Sky(u);
  if (u.Has(Nmea_Update::Used_Satellites)) {
    const Gnss_System talker =
        u.used_system != Gnss_System::Unknown ? u.used_system : detail::System_Of_Talker(u.talker);
    for (std::size_t i = 0; i < u.used_count && used_count_ < used_.size(); ++i)
      used_[used_count_++] = detail::Satellite_Of(talker, u.used_ids[i]);
  }
}

void Nmea_Epochs::Apply_Sky(const Nmea_Update& u) noexcept {
  for (std::size_t i = 0; i < u.satellite_count; ++i) {
    const Nmea_Satellite& s = u.satellites[i];
    auto end = building_.begin() + static_cast<std::ptrdiff_t>(building_count_);
    auto same = std::find_if(building_.begin(), end, [&](const Nmea_Satellite& b) {
      return b.system == s.system && b.id == s.id;
    });
    if (same != end) {
      // Another signal of the same satellite: keep the stronger strength.
      if (s.snr && (!same->snr || *s.snr > *same->snr)) same->snr = s.snr;
      if (!same->elevation) same->elevation = s.elevation;
      if (!same->azimuth) same->azimuth = s.azimuth;
    } else if (building_count_ < building_.size()) {
      building_[building_count_++] = s;
    }
  }
}

void Nmea_Epochs::Publish_Sky() noexcept {
  for (std::size_t i = 0; i < building_count_; ++i) {
    Nmea_Satellite& s = building_[i];
    s.used =
        std::any_of(used_.begin(), used_.begin() + static_cast<std::ptrdiff_t>(used_count_),
                    [&](const Nmea_Satellite& u) { return u.system == s.system && u.id == s.id; });
  }
  std::sort(building_.begin(), building_.begin() + static_cast<std::ptrdiff_t>(building_count_),
            [](const Nmea_Satellite& a, const Nmea_Satellite& b) {
              return a.system != b.system ? a.system < b.system : a.id < b.id;
            });
  std::copy(building_.begin(), building_.begin() + static_cast<std::ptrdiff_t>(building_count_),
            sky_.begin());
  sky_count_ = building_count_;
}

std::optional<double> Nmea_Epochs::Serial_Of(std::int32_t time_ms) noexcept {
  const double time_of_day = time_ms / 86400000.0;
  if (epoch_date_stated_) {
    carried_day_ = open_day_;
  } else {
    if (!carried_day_) carried_day_ = fallback_day_;
    if (!carried_day_) return std::nullopt;
    if (last_serial_) {
      // The carried date, or the day before or after it: whichever puts the time nearest
      // the last epoch's (a time of day that wrapped past midnight moves the date on).
      long best = *carried_day_;
      for (long day : {*carried_day_ - 1, *carried_day_ + 1})
        if (std::fabs(day + time_of_day - *last_serial_) <
            std::fabs(best + time_of_day - *last_serial_))
          best = day;
      carried_day_ = best;
    }
  }
  const double serial = static_cast<double>(*carried_day_) + time_of_day;
  last_serial_ = serial;
  return serial;
}

void Nmea_Epochs::Close(int& count) noexcept {
  Epoch& epoch = completed_[count++];
  epoch = open_;
  if (epoch.time_ms) epoch.fix.gmt = Serial_Of(*epoch.time_ms);
  if (building_count_ > 0) Publish_Sky();
  emitted_time_ = epoch.time_ms;
  open_ = Epoch{};
  open_has_data_ = false;
  epoch_date_stated_ = false;
  status_from_position_ = false;
  hdop_from_position_ = false;
  combined_count_ = false;
  building_count_ = 0;
  used_count_ = 0;
  view_count_ = 0;
}

}  // namespace morvek
