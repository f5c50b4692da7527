#pragma once
// Records saved through the library into the thread's database, for tests that need
// stored rows to work on.

#include <cstdint>
#include <memory>
#include <string>

#include "morvek/geocoded_event.hpp"
#include "morvek/gps_reading.hpp"

namespace morvek::test {

// A new reading of `speed` saved; its identifier.
inline std::int32_t Save_Reading(float speed) {
  auto r = GPS_Reading::Create();
  r->Set_Speed(speed);
  r->Save();
  return r->Id();
}

// A new event with a new reading at `gmt` (latitude 35.5), saved.
inline std::shared_ptr<Geocoded_Event> Save_Event(const std::string& observer, std::int16_t type,
                                                  const std::string& name, double gmt = 36892.5) {
  auto event = Geocoded_Event::Create();
  event->Set_Observer(observer);
  event->Set_Event_Type(type);
  event->Set_Name(name);
  event->GPS()->Set_GMT(gmt);
  event->GPS()->Set_Latitude(35.5f);
  event->Save();
  return event;
}

}  // namespace morvek::test
