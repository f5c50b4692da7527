// The reading record: fields, setters, copying and comparison, and creation by name.
#include "morvek/gps_reading.hpp"

#include "common/class_registration.hpp"
#include "common/object_arguments.hpp"
#include "common/stored_values.hpp"
#include "morvek/error.hpp"
#include "readings/exact_coordinate.hpp"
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
  exact_latitude_.reset();
  exact_longitude_.reset();
  extras_ = Fix_Extras{};
}

// Setters store the value as given (no range check) and mark the reading changed even
// when the value is the same, so that the next Save writes it. Only values that can be
// stored and read back get in: no NaN, no infinity, no date outside the date range.
void GPS_Reading::Set_Latitude(float v) {
  latitude_ = detail::Finite_Single(v);
  exact_latitude_.reset();
  changed_ = true;
}
void GPS_Reading::Set_Longitude(float v) {
  longitude_ = detail::Finite_Single(v);
  exact_longitude_.reset();
  changed_ = true;
}
void GPS_Reading::Set_Exact_Latitude(double v) {
  latitude_ = detail::Finite_Single(static_cast<float>(detail::Finite_Double(v)));
  exact_latitude_ = v;
  changed_ = true;
}
void GPS_Reading::Set_Exact_Longitude(double v) {
  longitude_ = detail::Finite_Single(static_cast<float>(detail::Finite_Double(v)));
  exact_longitude_ = v;
  changed_ = true;
}
void GPS_Reading::Set_Extras(const Fix_Extras& extras) {
  for (const std::optional<double>* value :
       {&extras.altitude, &extras.geoid_separation, &extras.pdop, &extras.hdop, &extras.vdop,
        &extras.error_latitude, &extras.error_longitude, &extras.error_altitude,
        &extras.magnetic_variation})
    if (*value) detail::Finite_Double(**value);
  extras_ = extras;
  changed_ = true;
}

double GPS_Reading::Exact_Latitude() const noexcept {
  return exact_latitude_ ? *exact_latitude_ : detail::Decimal_Of_Single(latitude_);
}
double GPS_Reading::Exact_Longitude() const noexcept {
  return exact_longitude_ ? *exact_longitude_ : detail::Decimal_Of_Single(longitude_);
}

void GPS_Reading::Set_Fix(const Fix& fix) {
  if (fix.gmt) Set_GMT(*fix.gmt);
  if (fix.locked) Set_Locked(*fix.locked);
  auto coordinate = [this](const std::optional<double>& value, void (GPS_Reading::*single)(float),
                           void (GPS_Reading::*exact)(double)) {
    if (!value) return;
    const float nearest = static_cast<float>(*value);
    if (static_cast<double>(nearest) == *value) {
      (this->*single)(nearest);
    } else {
      (this->*exact)(*value);
    }
  };
  coordinate(fix.latitude, &GPS_Reading::Set_Latitude, &GPS_Reading::Set_Exact_Latitude);
  coordinate(fix.longitude, &GPS_Reading::Set_Longitude, &GPS_Reading::Set_Exact_Longitude);
  if (fix.speed) Set_Speed(*fix.speed);
  if (fix.direction) Set_Direction(*fix.direction);
  Set_Extras(fix.extras);
}

Fix GPS_Reading::As_Fix() const {
  Fix fix;
  fix.gmt = gmt_;
  fix.locked = locked_;
  fix.latitude = exact_latitude_.value_or(latitude_);
  fix.longitude = exact_longitude_.value_or(longitude_);
  fix.speed = speed_;
  fix.direction = direction_;
  fix.extras = extras_;
  return fix;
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
  // Between two library readings the complete fix goes along; its setters mark it changed.
  if (const std::shared_ptr<GPS_Reading> reading = target.As<GPS_Reading>()) {
    if (exact_latitude_) reading->Set_Exact_Latitude(*exact_latitude_);
    if (exact_longitude_) reading->Set_Exact_Longitude(*exact_longitude_);
    if (extras_.Any() || reading->extras_.Any()) reading->Set_Extras(extras_);
  }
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
  bool complete = true;
  if (const std::shared_ptr<GPS_Reading> reading = other.As<GPS_Reading>())
    complete = Exact_Latitude() == reading->Exact_Latitude() &&
               Exact_Longitude() == reading->Exact_Longitude() && extras_ == reading->extras_;
  return latitude && longitude && direction && speed && gmt && locked && complete;
}

}  // namespace morvek
