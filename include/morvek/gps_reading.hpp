#pragma once
// morvek::GPS_Reading ("Morvek.GPS_Reading"): one GPS fix.
//
// Units: Latitude and Longitude in decimal degrees (north and east positive), Direction
// in degrees clockwise from true north, Speed in the unit of its source (knots from the
// receiver; never converted), GMT a date serial (days since 1899-12-30, UTC). Setters
// store values unchanged (no range check) and set the changed flag. Id is -1 until the
// reading is stored. A reading belongs to the thread that created it.
//
// Arguments typed as Variant holding an object ("A", "Destination", "other_reading") are
// late-bound: any object with the needed members serves, another reading or a point.

#include <cstdint>
#include <string>

#include "morvek/object.hpp"
#include "morvek/variant.hpp"

namespace morvek {

enum Distance_Metric_Enum : std::int32_t {
  Distance_GreatCircle = 1,
  Distance_CityBlock = 2,
  Distance_NaiveEuclidean = 3,
  Distance_NaiveCityBlock = 4
};

enum Time_Metric_Enum : std::int32_t {
  Time_Rendezvous = 1,
  Time_AnalyticMax = 2,
  Time_AnalyticAvg = 3,
  Time_Relative = 4
};

class GPS_Reading : public Object {
 public:
  // The initial GMT: 1 January 2001 00:00:00.
  static constexpr double Initial_GMT = 36892.0;

  // Use Create() (or Create_Object("Morvek.GPS_Reading")): readings are shared objects.
  GPS_Reading();
  static std::shared_ptr<GPS_Reading> Create();

  // --- Record (fields, copy, compare) ---
  std::int32_t Id() const noexcept { return id_; }
  float Latitude() const noexcept { return latitude_; }
  float Longitude() const noexcept { return longitude_; }
  float Speed() const noexcept { return speed_; }
  float Direction() const noexcept { return direction_; }
  double GMT() const noexcept { return gmt_; }
  bool Locked() const noexcept { return locked_; }
  bool Changed() const noexcept { return changed_; }
  void Set_Latitude(float v) noexcept;
  void Set_Longitude(float v) noexcept;
  void Set_Speed(float v) noexcept;
  void Set_Direction(float v) noexcept;
  void Set_GMT(double v) noexcept;
  void Set_Locked(bool v) noexcept;

  // Assigns Latitude, Longitude, Direction, Speed, GMT, Locked on Destination by name.
  void Copy_To(Variant& destination) const;
  // Exact comparison of the six fields read by name from other_reading.
  bool Equals(Variant& other_reading) const;

  // --- Navigation (32-bit floats, statute miles, degrees) ---
  float Bearing_To(Variant& a) const;
  // Raises the invalid-metric error for a metric outside Distance_Metric_Enum.
  float Distance_To(Variant& a, std::int32_t metric = Distance_GreatCircle) const;
  void Relative_Motion_Components(Variant& a, float& latitude_rate, float& longitude_rate) const;
  void Relative_Velocity(Variant& a, float& speed, float& direction) const;
  // Seconds until the two meet (100000 when they never do).
  std::int32_t ETE(Variant& a, std::int32_t time_metric = Time_Rendezvous,
                   std::int32_t distance_metric = Distance_GreatCircle) const;
  float VMG(Variant& a) const;

  // --- Storage in GPS_READINGS, through the thread's shared connection string ---
  bool Load_by_Id(std::int32_t id);
  void Load_from_SQL(const std::string& sql);
  // rs: an open Morvek.Recordset (or any object with EOF and Fields by name).
  void Load_from_Recordset(const Object_Ref& rs);
  // True when a row was written (insert or update), False when nothing needed writing.
  bool Save();
  bool Delete();

  // --- NMEA text ---
  // Loads a $GPRMC-shaped sentence; True when every field converted, else False with
  // the reading unchanged.
  bool Load_from_NMEA(const std::string& sentence);

  // --- XML ---
  std::string XML() const;
  // The Boolean False when the text is not well-formed, else the Integer -1.
  Variant Load_From_XML(const std::string& xml);
  // theTree: a parsed document (an Xml_Document object). Returns the Boolean True.
  Variant Load_from_XMLDOM(const Object_Ref& tree);

  Variant Invoke(std::string_view member, Invoke_Kind kind, Args& args) override;

  // Returns every field to its initial value, the changed flag included.
  void Reset() noexcept;
  void Set_Id(std::int32_t id) noexcept { id_ = id; }
  void Clear_Changed() noexcept { changed_ = false; }
  void Mark_Changed() noexcept { changed_ = true; }

 private:
  std::int32_t id_ = -1;
  float latitude_ = 0, longitude_ = 0, direction_ = 0, speed_ = 0;
  double gmt_ = Initial_GMT;
  bool locked_ = false;
  bool changed_ = false;
};

}  // namespace morvek
