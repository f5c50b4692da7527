// The reading record: fields, setters, copying and comparison, and creation by name.
#include "morvek/gps_reading.hpp"

#include "common/stored_values.hpp"
#include "morvek/error.hpp"
#include "readings/late_binding.hpp"

namespace morvek {

namespace detail {

Object_Ref Object_Argument(const Variant& argument) {
  if (argument.Is_Object()) {
    Object_Ref object = argument.To_Object();
    if (object.Is_Nothing()) Raise(error_number::Object_Not_Set);
    return object;
  }
  if (argument.Is_Empty()) Raise(error_number::Object_Not_Set);
  Raise(error_number::Type_Mismatch);
}

void Raise_Invalid_Metric() {
  throw Error(error_number::Invalid_Metric, "GPS_Reading Object",
              "An Invalid Metric Type was specified");
}

}  // namespace detail

namespace {

// Makes "Morvek.GPS_Reading" creatable by name when the library loads.
const struct Register_GPS_Reading {
  Register_GPS_Reading() {
    Register_Class("Morvek.GPS_Reading", [] { return Object_Ref(GPS_Reading::Create()); });
  }
} register_gps_reading;

// True when the platform's "=" of the two values is True; a Null comparison is False.
bool Same(const Variant& mine, const Variant& theirs) {
  const Variant result = Equal(mine, theirs);
  return !result.Is_Null() && result.To_Boolean();
}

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
  const bool latitude = Same(Variant(Latitude()), other.Get("Latitude"));
  const bool longitude = Same(Variant(Longitude()), other.Get("Longitude"));
  const bool direction = Same(Variant(Direction()), other.Get("Direction"));
  const bool speed = Same(Variant(Speed()), other.Get("Speed"));
  const bool gmt = Same(Variant::Date(GMT()), other.Get("GMT"));
  const bool locked = Same(Variant(Locked()), other.Get("Locked"));
  return latitude && longitude && direction && speed && gmt && locked;
}

}  // namespace morvek
