#pragma once
// What the raw anchors of the kept-connection benchmarks copy a row into: the same
// fields the library's objects hold, strings included, so that both sides do the same
// work per row.

#include <cstdint>
#include <string>

#include "morvek/geocoded_event.hpp"
#include "morvek/gps_reading.hpp"

namespace morvek::bench {

struct Raw_Reading {
  std::int32_t id = -1;
  double gmt = 0;
  float latitude = 0, longitude = 0, speed = 0, direction = 0;
  bool locked = false;
};

struct Raw_Event {
  std::int32_t id = -1;
  std::string name, observer, notes;
  std::int16_t event_type = 0;
  Raw_Reading reading;
};

// The values every save writes, on both sides.
inline constexpr double kGmt = 36892.5;
inline constexpr float kLatitude = 35.7339f, kLongitude = -78.7478f, kSpeed = 12.5f,
                       kDirection = 271.25f;

inline std::shared_ptr<Geocoded_Event> New_Library_Event() {
  auto event = Geocoded_Event::Create();
  event->Set_Name("bench");
  event->Set_Observer("saver");
  event->Set_Event_Type(3);
  event->Set_Notes("kept");
  GPS_Reading& r = *event->GPS();
  r.Set_GMT(kGmt);
  r.Set_Latitude(kLatitude);
  r.Set_Longitude(kLongitude);
  r.Set_Speed(kSpeed);
  r.Set_Direction(kDirection);
  r.Set_Locked(true);
  return event;
}

inline std::shared_ptr<GPS_Reading> New_Library_Reading() {
  auto r = GPS_Reading::Create();
  r->Set_GMT(kGmt);
  r->Set_Latitude(kLatitude);
  r->Set_Longitude(kLongitude);
  r->Set_Speed(kSpeed);
  r->Set_Direction(kDirection);
  r->Set_Locked(true);
  return r;
}

// The joined query a careful program writes for events and their readings, without its
// condition, and the same for one event by identifier (the parameter marker follows).
#define MORVEK_BENCH_EVENT_COLUMNS                                                     \
  "SELECT E.GEOCODED_EVENT_ID, E.NAME, E.OBSERVER_MONIKER, E.EVENT_TYPE_ID, E.NOTES, " \
  "R.GPS_READING_ID, R.GMT, R.LATITUDE, R.LONGITUDE, R.SPEED, R.DIRECTION, R.LOCKED "  \
  "FROM GEOCODED_EVENTS AS E LEFT JOIN GPS_READINGS AS R "                             \
  "ON R.GPS_READING_ID = E.GPS_READING_ID"
inline constexpr const char* kRawEventColumns = MORVEK_BENCH_EVENT_COLUMNS;
inline constexpr const char* kRawEventJoin =
    MORVEK_BENCH_EVENT_COLUMNS " WHERE E.GEOCODED_EVENT_ID = ";
#undef MORVEK_BENCH_EVENT_COLUMNS

}  // namespace morvek::bench
