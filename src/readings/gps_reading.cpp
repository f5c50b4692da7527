// The reading record: fields, setters, copying and comparison, and creation by name.
#include "morvek/gps_reading.hpp"

#include "common/class_registration.hpp"
#include "common/object_arguments.hpp"
#include "common/stored_values.hpp"
#include "morvek/error.hpp"
#include "readings/invalid_metric.hpp"

namespace morvek {

namespace detail {

void Raise_Invalid_Metric() {
  throw Error(error_number::Invalid_Metric, "GPS_Reading Object",
              "An Invalid Metric Type was specified");
}

}  // namespace detail

namespace {

// Makes "Morvek.GPS_Reading" creatable by name when the library loads.
const detail::Class_Registration<GPS_Reading> registration("Morvek.GPS_Reading");

}  // namespace

GPS_Reading::GPS_Reading() { Reset(); }

std::shared_ptr<GPS_Reading> GPS_Reading::Create() { return std::make_shared<GPS_Reading>(); }

void GPS_Reading::Reset() noexcept {
  id_ = -1;
  latitude_ = 0;
  longitude_ = 0;
  direction_ = 0;
  speed_ = 0;
  gmt_ = Initial_GMT;
  locked_ = false;
  changed_ = false;
}

// Setters store the value as given (no range check) and mark the reading changed even
// when the value is the same, so that the next Save writes it. Only values that can be
// stored and read back get in: no NaN, no infinity, no date outside the date range.
void GPS_Reading::Set_Latitude(float v) {
  latitude_ = detail::Finite_Single(v);
  changed_ = true;
}
void GPS_Reading::Set_Longitude(float v) {
  longitude_ = detail::Finite_Single(v);
  changed_ = true;
}
void GPS_Reading::Set_Speed(float v) {
  speed_ = detail::Finite_Single(v);
  changed_ = true;
}
void GPS_Reading::Set_Direction(float v) {
  direction_ = detail::Finite_Single(v);
  changed_ = true;
}
void GPS_Reading::Set_GMT(double v) {
  gmt_ = detail::Date_Serial(v);
  changed_ = true;
}
void GPS_Reading::Set_Locked(bool v) noexcept {
  locked_ = v;
  changed_ = true;
}

void GPS_Reading::Copy_To(Variant& destination) const {
  const Object_Ref target = detail::Object_Argument(destination);
  // Each assignment goes through the destination's own setter, in this fixed order;
  // those made before a failing member stay made.
  target.Put("Latitude", Variant(Latitude()));
  target.Put("Longitude", Variant(Longitude()));
  target.Put("Direction", Variant(Direction()));
  target.Put("Speed", Variant(Speed()));
  target.Put("GMT", Variant::Date(GMT()));
  target.Put("Locked", Variant(Locked()));
}

bool GPS_Reading::Equals(Variant& other_reading) const {
  const Object_Ref other = detail::Object_Argument(other_reading);
  // All six members are read and compared, even after a mismatch, so that a missing
  // member always fails the call.
  const bool latitude = detail::Is_True(Equal(Variant(Latitude()), other.Get("Latitude")));
  const bool longitude = detail::Is_True(Equal(Variant(Longitude()), other.Get("Longitude")));
  const bool direction = detail::Is_True(Equal(Variant(Direction()), other.Get("Direction")));
  const bool speed = detail::Is_True(Equal(Variant(Speed()), other.Get("Speed")));
  const bool gmt = detail::Is_True(Equal(Variant::Date(GMT()), other.Get("GMT")));
  const bool locked = detail::Is_True(Equal(Variant(Locked()), other.Get("Locked")));
  return latitude && longitude && direction && speed && gmt && locked;
}

}  // namespace morvek
