// Distance_To another of the library's own readings takes its fields instead of reading
// them by name. It must give what the reads by name give, to the bit and error for error,
// and a class derived from GPS_Reading (which may answer its members otherwise) is still
// read by name.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "morvek/gps_reading.hpp"
#include "readings/host_objects.hpp"
#include "support/expect_error.hpp"

namespace morvek {
namespace {

using test::Error_Number_Of;
using test::Hold;
using test::Property_Bag;

std::shared_ptr<GPS_Reading> At(float latitude, float longitude) {
  auto r = GPS_Reading::Create();
  r->Set_Latitude(latitude);
  r->Set_Longitude(longitude);
  return r;
}

// The result of Distance_To as bits, or the number of the error it raised.
struct Outcome {
  std::uint32_t bits = 0;
  std::int32_t error = 0;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

Outcome Distance(const GPS_Reading& from, Variant& to, std::int32_t metric) {
  Outcome outcome;
  outcome.error = Error_Number_Of([&] {
    const float miles = from.Distance_To(to, metric);
    std::memcpy(&outcome.bits, &miles, sizeof miles);
  });
  return outcome;
}

TEST(ReadingPeerDistance, GivesWhatTheReadsByNameGive) {
  const struct {
    float lat_1, lon_1, lat_2, lon_2;
  } cases[] = {
      {35.7339f, -78.7478f, 51.4772f, -0.0014f},  // an ordinary pair
      {0, 0, 0, 0},                               // identical positions
      {12.5f, 100.25f, 12.5f, 100.25f},
      {0, 0, 0, 180},   // antipodes on the equator
      {90, 0, -90, 0},  // pole to pole
      {10, 179.9f, 10, -179.9f},
      {200, 400, -35, -1000},        // out of range values are kept as given
      {1e-30f, 0, -1e-30f, 1e-38f},  // tiny differences
      {FLT_MAX, 0, -FLT_MAX, 0},     // a latitude difference beyond a float: 6
      {0, FLT_MAX, 0, -FLT_MAX},     // a longitude difference beyond a float: 6
      {-FLT_MAX, 1, 3e38f, 2},
  };
  for (const auto& c : cases) {
    auto here = At(c.lat_1, c.lon_1);
    Variant reading = Hold(At(c.lat_2, c.lon_2));
    Variant by_name = Hold(Property_Bag::Position(Variant(c.lat_2), Variant(c.lon_2)));
    for (std::int32_t metric : {0, 1, 2, 3, 4, 5}) {
      const Outcome fast = Distance(*here, reading, metric);
      const Outcome slow = Distance(*here, by_name, metric);
      EXPECT_EQ(fast, slow) << "(" << c.lat_1 << ", " << c.lon_1 << ") to (" << c.lat_2 << ", "
                            << c.lon_2 << ") metric " << metric << ": error " << fast.error
                            << " vs " << slow.error;
    }
  }
}

// A reading whose members answer by name through a host's override.
class Logged_Reading : public GPS_Reading {
 public:
  std::vector<std::string> log;
  Variant Invoke(std::string_view member, Invoke_Kind kind, Args& args) override {
    log.emplace_back(member);
    return GPS_Reading::Invoke(member, kind, args);
  }
};

TEST(ReadingPeerDistance, ADerivedReadingIsStillReadByName) {
  auto logged = std::make_shared<Logged_Reading>();
  logged->Set_Latitude(1);
  logged->Set_Longitude(2);
  Variant a = Hold(logged);
  EXPECT_EQ(At(0, 0)->Distance_To(a), At(0, 0)->Distance_To(1, 2));
  EXPECT_EQ(logged->log,
            (std::vector<std::string>{"Latitude", "Longitude", "Longitude", "Latitude"}));
}

TEST(ReadingPeerDistance, ByNameCallsGiveTheTypedResults) {
  Object_Ref here(At(35.7339f, -78.7478f));
  Object_Ref there(At(51.4772f, -0.0014f));
  for (std::int32_t metric : {1, 2, 3, 4}) {
    Variant other(there);
    EXPECT_EQ(here.Call("Distance_To", {Variant(there), Variant(metric)}).To_Single(),
              here.As<GPS_Reading>()->Distance_To(other, metric))
        << metric;
  }
  EXPECT_EQ(Error_Number_Of([&] {
              here.Call("Distance_To", {Variant(there), Variant(9)});
            }),
            error_number::Invalid_Metric);
}

}  // namespace
}  // namespace morvek
