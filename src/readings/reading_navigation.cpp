// Navigation between a reading and another position: bearing, distance under four
// metrics, relative motion, time to meet and velocity made good. The other position is
// late-bound: its members are read by name each time a step needs them, and a difference
// with one of them is formed in variant arithmetic and rounded to a 32-bit float.
#include "readings/reading_navigation.hpp"

#include <cmath>
#include <optional>
#include <typeinfo>

#include "common/object_arguments.hpp"
#include "geodesy/conversions.hpp"
#include "morvek/error.hpp"
#include "readings/invalid_metric.hpp"

namespace morvek {
namespace detail {
namespace {

constexpr double kPi = static_cast<double>(Pi_32);

// A's member minus this reading's value, rounded to float.
float Difference(const Object_Ref& a, const char* member, float mine) {
  return (a.Get(member) - Variant(mine)).To_Single();
}

// The sine (or cosine) term of one rate: A's part minus this reading's.
template <double (*Trig)(double)>
float Rate(const GPS_Reading& self, const Object_Ref& a) {
  const float a_direction = a.Get("Direction").To_Single();
  const float my_direction = self.Direction();
  const double my_speed = self.Speed();
  const double a_speed = a.Get("Speed").To_Double();
  const double a_part = a_speed * Trig(Latitude_To_Radians(a_direction));
  const double my_part = my_speed * Trig(Latitude_To_Radians(my_direction));
  return Checked_Single(a_part - my_part);
}

double Sine(double x) { return std::sin(x); }
double Cosine(double x) { return std::cos(x); }

// Statute miles under a metric of the latitude/longitude grid, from A's differences with
// this reading (floats, as variant arithmetic rounded them) and this reading's latitude.
// Raises the invalid-metric error for the great circle and any value outside the enum.
float Grid_Miles(std::int32_t metric, float d_lat, float d_lon, float my_latitude) {
  switch (metric) {
    case Distance_CityBlock: {
      // Only this reading's latitude scales the longitude difference.
      const double scale = std::cos(static_cast<double>(my_latitude) * kPi / 180.0);
      const double sum = std::fabs(d_lon * scale) + std::fabs(static_cast<double>(d_lat));
      return Degrees_To_Miles(Checked_Single(sum));
    }
    case Distance_NaiveEuclidean: {
      const double lat = d_lat, lon = d_lon;
      return Degrees_To_Miles(Checked_Single(std::sqrt(lat * lat + lon * lon)));
    }
    case Distance_NaiveCityBlock: {
      const double sum =
          std::fabs(static_cast<double>(d_lat)) + std::fabs(static_cast<double>(d_lon));
      return Degrees_To_Miles(Checked_Single(sum));
    }
    default:
      Raise_Invalid_Metric();
  }
}

// The other position when it is a reading of this library's own class. Its members answer
// a read by name with its fields and do nothing else, so each read the steps below make
// gives what the field holds: the fields stand for the reads, without looking a member up
// by name. A class derived from GPS_Reading may answer otherwise, so only the class itself
// counts.
std::shared_ptr<const GPS_Reading> Plain_Reading(const Variant& a) {
  if (!a.Is_Object()) return nullptr;
  const Object_Ref object = a.To_Object();
  const Object* target = object.Get_Object();
  if (target == nullptr || typeid(*target) != typeid(GPS_Reading)) return nullptr;
  return std::static_pointer_cast<const GPS_Reading>(object.Shared());
}

// Distance_To a plain reading by the steps and roundings of the late-bound form (with two
// Singles, variant arithmetic subtracts in float), or nullopt when a difference is not a
// finite float: the late-bound form then reports the failure where it arises.
std::optional<float> Distance_To_Reading(const GPS_Reading& self, const GPS_Reading& other,
                                         std::int32_t metric) {
  const float my_lat = self.Latitude(), my_lon = self.Longitude();
  const float their_lat = other.Latitude(), their_lon = other.Longitude();
  const float d_lat = their_lat - my_lat;
  const float d_lon = their_lon - my_lon;
  if (!std::isfinite(d_lat) || !std::isfinite(d_lon)) return std::nullopt;
  if (metric != Distance_GreatCircle) return Grid_Miles(metric, d_lat, d_lon, my_lat);
  const float lon_difference = my_lon - their_lon;
  const float colat_difference = 90.0f - their_lat;  // an Integer minus a Single: a Single
  if (!std::isfinite(lon_difference) || !std::isfinite(colat_difference)) return std::nullopt;
  const float delta_lon = Degrees_To_Radians(lon_difference);
  const float colat_1 = Degrees_To_Radians(Checked_Single(90.0 - my_lat));
  const float colat_2 = Degrees_To_Radians(colat_difference);
  return Great_Circle_Miles_From_Radians(delta_lon, colat_1, colat_2);
}

}  // namespace

float Latitude_Rate(const GPS_Reading& self, const Object_Ref& a) { return Rate<Sine>(self, a); }

float Longitude_Rate(const GPS_Reading& self, const Object_Ref& a) { return Rate<Cosine>(self, a); }

float Relative_Direction(float latitude_rate, float longitude_rate) {
  return Direction_From_Components(latitude_rate, longitude_rate);
}

float Relative_Speed(float latitude_rate, float longitude_rate) {
  const double lon = longitude_rate, lat = latitude_rate;
  return Checked_Single(std::sqrt(lon * lon + lat * lat));
}

}  // namespace detail

float GPS_Reading::Bearing_To(Variant& a) const {
  const Object_Ref other = detail::Object_Argument(a);
  const float d_lat = detail::Difference(other, "Latitude", Latitude());
  const float d_lon = detail::Difference(other, "Longitude", Longitude());
  // A plane bearing on the latitude/longitude grid: the longitude difference is not
  // scaled by the cosine of the latitude.
  return detail::Direction_From_Components(d_lat, d_lon);
}

float GPS_Reading::Distance_To(Variant& a, std::int32_t metric) const {
  using namespace detail;
  if (const auto peer = Plain_Reading(a)) {
    if (const std::optional<float> miles = Distance_To_Reading(*this, *peer, metric)) return *miles;
  }
  const Object_Ref other = Object_Argument(a);
  const float d_lat = Difference(other, "Latitude", Latitude());
  const float d_lon = Difference(other, "Longitude", Longitude());
  if (metric != Distance_GreatCircle) return Grid_Miles(metric, d_lat, d_lon, Latitude());
  // The great circle reads A's members again for its own differences.
  const float delta_lon =
      Degrees_To_Radians((Variant(Longitude()) - other.Get("Longitude")).To_Single());
  const float colat_1 = Degrees_To_Radians(Checked_Single(90.0 - Latitude()));
  const float colat_2 = Degrees_To_Radians(
      (Variant(static_cast<std::int16_t>(90)) - other.Get("Latitude")).To_Single());
  return Great_Circle_Miles_From_Radians(delta_lon, colat_1, colat_2);
}

namespace {

// A reading at a typed position, as the other side of the late-bound arithmetic.
Variant Position(float latitude, float longitude) {
  auto at = GPS_Reading::Create();
  at->Set_Latitude(latitude);
  at->Set_Longitude(longitude);
  return Variant(Object_Ref(std::move(at)));
}

}  // namespace

float GPS_Reading::Bearing_To(float latitude, float longitude) const {
  Variant a = Position(latitude, longitude);
  return Bearing_To(a);
}

float GPS_Reading::Distance_To(float latitude, float longitude, std::int32_t metric) const {
  Variant a = Position(latitude, longitude);
  return Distance_To(a, metric);
}

void GPS_Reading::Relative_Motion_Components(Variant& a, float& latitude_rate,
                                             float& longitude_rate) const {
  const Object_Ref other = detail::Object_Argument(a);
  latitude_rate = detail::Latitude_Rate(*this, other);
  longitude_rate = detail::Longitude_Rate(*this, other);
}

void GPS_Reading::Relative_Velocity(Variant& a, float& speed, float& direction) const {
  float lat_rate = 0, lon_rate = 0;
  Relative_Motion_Components(a, lat_rate, lon_rate);
  direction = detail::Relative_Direction(lat_rate, lon_rate);
  speed = detail::Relative_Speed(lat_rate, lon_rate);
}

std::int32_t GPS_Reading::ETE(Variant& a, std::int32_t time_metric,
                              std::int32_t distance_metric) const {
  using namespace detail;
  // The distance comes first, so its errors (an invalid distance metric included) win.
  const float distance = Distance_To(a, distance_metric);
  float closing = 0;
  switch (time_metric) {
    case Time_Rendezvous: {
      const Object_Ref other = Object_Argument(a);
      closing = (Variant(Speed()) + other.Get("Speed")).To_Single();
      break;
    }
    case Time_AnalyticMax:
    case Time_AnalyticAvg: {
      float lat_rate = 0, lon_rate = 0;
      Relative_Motion_Components(a, lat_rate, lon_rate);
      const float rate = time_metric == Time_AnalyticMax
                             ? (lat_rate > lon_rate ? lat_rate : lon_rate)
                             : Checked_Single((static_cast<double>(lat_rate) + lon_rate) / 2.0);
      closing = Degrees_To_Miles(rate);
      break;
    }
    case Time_Relative:
      // The closing speed: minus the component of the relative motion away from this one.
      closing = -VMG(a);
      break;
    default:
      Raise_Invalid_Metric();
  }
  // Never meeting (or a NaN speed, which compares false here and fails below).
  if (closing <= 0) return 100000;
  const double seconds = static_cast<double>(distance) / closing * 60.0 * 60.0;
  // Round half to even (the default rounding mode) into a 32-bit integer.
  const double rounded = std::nearbyint(seconds);
  if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) Raise(error_number::Overflow);
  return static_cast<std::int32_t>(rounded);
}

float GPS_Reading::VMG(Variant& a) const {
  using namespace detail;
  float rel_speed = 0, rel_direction = 0;
  Relative_Velocity(a, rel_speed, rel_direction);
  const float bearing = Bearing_To(a);
  const float angle =
      Degrees_To_Radians(Checked_Single(static_cast<double>(bearing) - rel_direction));
  return Checked_Single(static_cast<double>(rel_speed) * std::cos(static_cast<double>(angle)));
}

}  // namespace morvek
