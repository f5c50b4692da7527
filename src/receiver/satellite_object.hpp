#pragma once
// One satellite in view as a by-name object, the members of GPS.Satellites: System
// (text: "GPS", "GLONASS", ...), Id (Integer, the system's own number), Elevation and
// Azimuth (Integer degrees), Signal_Strength (Integer dB-Hz), each Null when the receiver
// left it out, and Used (Boolean: in the fix). Read-only.

#include <memory>

#include "morvek/collection.hpp"
#include "morvek/nmea.hpp"
#include "morvek/object.hpp"

namespace morvek::detail {

class Satellite_Object : public Object {
 public:
  explicit Satellite_Object(const Nmea_Satellite& satellite) : satellite_(satellite) {}
  Variant Invoke(std::string_view member, Invoke_Kind kind, Args& args) override;

 private:
  Nmea_Satellite satellite_;
};

// A collection of the satellites, in order, each keyed "<system> <id>" ("GLONASS 7").
std::shared_ptr<Collection> Satellite_Collection(const std::vector<Nmea_Satellite>& satellites);

}  // namespace morvek::detail
