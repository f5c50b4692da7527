// A sentence through GPS_Reading::Load_from_NMEA and through the receiver's decoding: for
// a $GPRMC sentence the two agree on whether it gives a fix (the receiver raises
// NewReading exactly when Load_from_NMEA accepts it with status A) and, when it does, on
// the six values. Neither may fail on any text.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz_support.hpp"
#include "morvek/gps_reading.hpp"
#include "morvek/message_loop.hpp"
#include "receiver/receiver_window.hpp"

namespace {

bool Same_Bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool Same_Six(const morvek::GPS_Reading& a, const morvek::GPS_Reading& b) {
  return Same_Bits(a.Latitude(), b.Latitude()) && Same_Bits(a.Longitude(), b.Longitude()) &&
         Same_Bits(a.Speed(), b.Speed()) && Same_Bits(a.Direction(), b.Direction()) &&
         a.GMT() == b.GMT() && a.Locked() == b.Locked();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace morvek;
  static Manual_Clock clock{40000.0};
  Message_Loop::Use_Clock(&clock);
  const std::string sentence(reinterpret_cast<const char*>(data), size);

  auto loaded = GPS_Reading::Create();
  const bool accepted = loaded->Load_from_NMEA(sentence);

  auto window = detail::Receiver_Window::Create();
  std::shared_ptr<GPS_Reading> fix;
  window->Set_Events(
      {[&](const std::shared_ptr<GPS_Reading>& position) { fix = position; }, [] {}, [] {}});
  window->Parse_Sentence(sentence);
  window->Close();

  if (sentence.rfind("$GPRMC,", 0) != 0) return 0;
  const bool receiver_fix = fix != nullptr;
  fuzz::Check(receiver_fix == (accepted && loaded->Locked()), "both give a fix or neither");
  if (receiver_fix) fuzz::Check(Same_Six(*fix, *loaded), "the same six values");
  return 0;
}
