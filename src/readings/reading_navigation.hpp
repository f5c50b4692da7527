#pragma once
// The steps of a reading's relative-motion arithmetic, shared by the typed members and
// the by-name dispatch (which writes each out argument as soon as it is computed, so
// that a later failure keeps what was written).

#include "morvek/gps_reading.hpp"
#include "morvek/object.hpp"

namespace morvek::detail {

// A's northward speed minus this reading's: A.Speed * sin(L(A.Direction)) -
// Speed * sin(L(Direction)), L = Latitude_To_Radians, in double, rounded to float.
// Reads A's Direction before A's Speed.
float Latitude_Rate(const GPS_Reading& self, const Object_Ref& a);
// The eastward counterpart, with cos in place of sin.
float Longitude_Rate(const GPS_Reading& self, const Object_Ref& a);
// Direction (compass degrees) and magnitude of a relative motion given by its rates.
float Relative_Direction(float latitude_rate, float longitude_rate);
float Relative_Speed(float latitude_rate, float longitude_rate);

}  // namespace morvek::detail
