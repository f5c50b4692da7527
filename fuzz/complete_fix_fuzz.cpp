// The complete-fix decoder (every sentence kind of morvek/nmea.hpp) and its epochs, on
// any text split into lines: nothing may fail, what a sentence states must be what its
// mask says and lie in its range, the epochs hand out at most two fixes per sentence, and
// a reading and the receiver take the same lines under rule set 2 without an error.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.hpp"
#include "morvek/gps_reading.hpp"
#include "morvek/message_loop.hpp"
#include "morvek/nmea.hpp"
#include "receiver/receiver_window.hpp"

namespace {

using morvek::Nmea_Update;

void Check_Update(const Nmea_Update& u) {
  using morvek::fuzz::Check;
  Check(u.Has(Nmea_Update::Position) == (u.fix.latitude && u.fix.longitude), "position bit");
  if (u.fix.latitude) {
    Check(std::fabs(*u.fix.latitude) <= 90 && std::fabs(*u.fix.longitude) <= 180, "position range");
  }
  Check(u.Has(Nmea_Update::Status) == u.fix.locked.has_value(), "status bit");
  if (u.Has(Nmea_Update::Time)) Check(u.time_ms >= 0 && u.time_ms < 86400000, "time range");
  if (u.Has(Nmea_Update::Date))
    Check(u.month >= 1 && u.month <= 12 && u.day >= 1 && u.day <= 31, "date");
  Check(u.satellite_count <= u.satellites.size() && u.used_count <= u.used_ids.size(), "counts");
  for (std::size_t i = 0; i < u.satellite_count; ++i)
    Check(u.satellites[i].system != morvek::Gnss_System::Unknown, "satellite system");
  for (const std::optional<double>* value :
       {&u.fix.extras.altitude, &u.fix.extras.hdop, &u.fix.extras.pdop, &u.fix.extras.vdop,
        &u.fix.extras.error_latitude, &u.fix.extras.magnetic_variation})
    if (*value) Check(std::isfinite(**value), "finite values");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace morvek;
  static Manual_Clock clock{40000.0};
  Message_Loop::Use_Clock(&clock);
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  Nmea_Epochs epochs;
  epochs.Set_Fallback_Date(2024, 5, 18);
  auto reading = GPS_Reading::Create();
  auto window = detail::Receiver_Window::Create();
  window->Set_Sentence_Rules(SENTENCE_RULES_COMPLETE_FIX);
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string line(text.substr(start, end - start));
    start = end + 1;

    Nmea_Update u, again;
    const Nmea_Kind kind = Decode_Nmea_Sentence(line, u);
    fuzz::Check(Decode_Nmea_Sentence(line, again) == kind && again.set == u.set, "deterministic");
    if (kind == Nmea_Kind::None) {
      fuzz::Check(u.set == 0, "nothing stated by a refused sentence");
    } else {
      Check_Update(u);
      const int completed = epochs.Add(u);
      fuzz::Check(completed >= 0 && completed <= 2, "at most two epochs");
      for (int i = 0; i < completed; ++i) {
        const Nmea_Epochs::Epoch& e = epochs.Completed(i);
        // With a fallback date every epoch with a time of day has a date serial.
        fuzz::Check(e.fix.gmt.has_value() == e.time_ms.has_value(), "dated epochs");
        if (e.fix.gmt) fuzz::Check(std::isfinite(*e.fix.gmt), "finite time");
      }
    }
    reading->Load_from_NMEA(line, SENTENCE_RULES_COMPLETE_FIX);  // must not throw
    window->Parse_Sentence(line);
  }
  if (epochs.Finish())
    fuzz::Check(epochs.Completed(0).fix.gmt.has_value() == epochs.Completed(0).time_ms.has_value(),
                "dated last epoch");
  fuzz::Check(epochs.Satellite_Count() <= Nmea_Epochs::Satellite_Capacity, "sky bounded");
  clock.Advance(2);
  window->Close();
  return 0;
}
