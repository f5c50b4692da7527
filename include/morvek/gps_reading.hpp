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
#include "morvek/export.hpp"

#include "morvek/fix.hpp"
#include "morvek/object.hpp"
#include "morvek/variant.hpp"

namespace morvek {

namespace detail {
struct Reading_Peer;
template <class T>
struct Columns_Of;
}  // namespace detail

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

// Sentence rule sets of GPS_Reading::Load_from_NMEA and GPS::Sentence_Rules.
enum SENTENCE_RULES : std::int32_t {
  SENTENCE_RULES_GPRMC = 0,         // "$GPRMC" with every field, checksums not verified
  SENTENCE_RULES_ANY_RECEIVER = 1,  // any talker's RMC, empty course or speed, checksums
  SENTENCE_RULES_COMPLETE_FIX = 2,  // every sentence of an epoch, in one complete fix
};

class MORVEK_EXPORT GPS_Reading : public Object {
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
  // The setters store any finite value unchanged; a NaN or an infinity (and a GMT outside
  // 1 January 100 to 31 December 9999) raises Overflow (6) and keeps the old value.
  void Set_Latitude(float v);
  void Set_Longitude(float v);
  void Set_Speed(float v);
  void Set_Direction(float v);
  void Set_GMT(double v);
  void Set_Locked(bool v) noexcept;

  // --- The complete fix (rule set 2); each value unknown until a sentence or a host
  // gives it. By name: Altitude, Geoid_Separation, Fix_Quality, Fix_Mode,
  // Satellites_Used, Satellites_In_View, PDOP, HDOP, VDOP, Error_Latitude,
  // Error_Longitude, Error_Altitude, Magnetic_Variation (Null while unknown; putting Null
  // or Empty makes one unknown again) and Exact_Latitude, Exact_Longitude (Doubles). ---
  const Fix_Extras& Extras() const noexcept { return extras_; }
  // Sets every extra field at once (unknown ones too) and marks the reading changed; a
  // NaN or an infinity raises Overflow (6) and changes nothing.
  void Set_Extras(const Fix_Extras& extras);
  // Latitude and longitude as exact doubles (degrees): the decoded decimal value when the
  // reading came from a complete fix, else the decimal value of the Single's shortest
  // text (35.7339 for the Single 35.7339f).
  double Exact_Latitude() const noexcept;
  double Exact_Longitude() const noexcept;
  // True when exact values are kept: set by Set_Exact_*, or loaded from a row or XML
  // whose value is no Single's.
  bool Has_Exact_Position() const noexcept { return exact_latitude_ || exact_longitude_; }
  // Latitude and Longitude become the Singles nearest the values, which are kept exactly.
  void Set_Exact_Latitude(double degrees);
  void Set_Exact_Longitude(double degrees);
  // True when the reading holds anything of a complete fix (exact coordinates or extras):
  // only such a reading writes the new XML children and columns.
  bool Is_Complete_Fix() const noexcept { return Has_Exact_Position() || extras_.Any(); }
  // Sets each value the fix knows through its setter (gmt, locked, speed, direction); a
  // coordinate that is a Single widened is set as that Single (as Set_Latitude does), any
  // other exactly; the extras become the fix's. The reading is changed.
  void Set_Fix(const Fix& fix);
  // Everything the reading holds, as a plain value (gmt, locked, the exact coordinates
  // where kept, else the Singles widened, speed, direction and the extras; the six always
  // known). Set_Fix of it gives back an equal reading.
  Fix As_Fix() const;

  // Assigns Latitude, Longitude, Direction, Speed (Singles), GMT (Date) and Locked
  // (Boolean) on destination by name, in that order; Id is not copied. Assignments made
  // before a failing member stay made. A destination that is a GPS_Reading also gets the
  // exact coordinates and the extras.
  void Copy_To(Variant& destination) const;
  // True when the six fields read by name from other_reading (Latitude, Longitude,
  // Direction, Speed, GMT, Locked) all equal this reading's exactly. All six are always
  // read; a Null comparison counts as False. Id and the changed flag take no part. With
  // another GPS_Reading the exact coordinates and the extras are compared as well.
  bool Equals(Variant& other_reading) const;

  // --- Navigation (32-bit floats, statute miles, degrees) ---
  // The other position `a` is read by name (Latitude, Longitude, Direction, Speed as each
  // operation needs) every time a step needs it; a difference with this reading is formed
  // in variant arithmetic and rounded to float. `a` holding Empty or Nothing raises 91,
  // any other non-object 13, an object without a needed member 438. Floating-point
  // faults raise 6 (overflow), 11 (division by zero) or 5 (invalid). None of these
  // changes either reading.

  // Plane bearing on the latitude/longitude grid, degrees clockwise from north, 0 to 360;
  // 180 to the same position. Example: from (0, 0) to (1, 1) it is 45.
  float Bearing_To(Variant& a) const;
  // Statute miles under `metric` (one degree of arc = 60 * 6080.27 / 5280 miles).
  // Great circle: spherical law of cosines, 0 for identical positions. City block:
  // |dLon * cos(this latitude)| + |dLat| degrees. Naive metrics: the plain grid.
  // Raises the invalid-metric error (0x80040201) for a metric outside Distance_Metric_Enum.
  float Distance_To(Variant& a, std::int32_t metric = Distance_GreatCircle) const;
  // The same to a position given in degrees (north and east positive), with exactly the
  // results of the late-bound forms for a reading at that position.
  float Bearing_To(float latitude, float longitude) const;
  float Distance_To(float latitude, float longitude,
                    std::int32_t metric = Distance_GreatCircle) const;
  // The velocity of `a` relative to this reading as a northward and an eastward part, in
  // the unit of Speed.
  void Relative_Motion_Components(Variant& a, float& latitude_rate, float& longitude_rate) const;
  // The same as a magnitude and a compass direction (degrees).
  void Relative_Velocity(Variant& a, float& speed, float& direction) const;
  // Distance_To(a, distance_metric) divided by a closing speed, times 3600, rounded half
  // to even: seconds when speeds are in miles per hour (no unit is converted). Closing
  // speed: Rendezvous the sum of both speeds; AnalyticMax the larger relative-motion
  // component, AnalyticAvg their mean, each through Degrees_To_Miles; Relative -VMG(a).
  // 100000 when the closing speed is <= 0. The distance runs first, so its errors come
  // first; then an unknown time metric raises the invalid-metric error; a result beyond
  // a 32-bit integer raises 6.
  std::int32_t ETE(Variant& a, std::int32_t time_metric = Time_Rendezvous,
                   std::int32_t distance_metric = Distance_GreatCircle) const;
  // Velocity made good: the relative speed's component along the bearing to `a`;
  // positive while `a` moves away, negative while it closes.
  float VMG(Variant& a) const;

  // --- Storage in GPS_READINGS, through the thread's shared connection string ---
  bool Load_by_Id(std::int32_t id);
  void Load_from_SQL(const std::string& sql);
  // rs: an open Morvek.Recordset (or any object with EOF and Fields by name).
  void Load_from_Recordset(const Object_Ref& rs);
  // True when a row was written (insert or update), False when nothing needed writing.
  // The complete fix's fields go into their columns (schema version 2); a database
  // without them saves a reading without them as before, and refuses one with them with
  // error 0x80004005 naming the upgrade (morvek db upgrade), saving nothing.
  bool Save();
  bool Delete();

  // --- NMEA text ---
  // Loads a sentence; True when it loaded, else False with the reading unchanged.
  // rules (SENTENCE_RULES): SENTENCE_RULES_GPRMC (0, the default) loads any sentence
  // whose fields all convert, its name not examined; SENTENCE_RULES_ANY_RECEIVER (1) loads
  // the RMC of any talker ("$GNRMC", ...), keeps Speed or Direction when its field is
  // empty, refuses a sentence whose "*hh" checksum does not match, and loads mode "N" as
  // not locked. SENTENCE_RULES_COMPLETE_FIX (2) also loads GGA, GNS, GLL, VTG, GSA, GSV,
  // ZDA, GST of any talker (morvek/nmea.hpp), each setting what it states (exact
  // coordinates, milliseconds, the extras); a sentence with a time of day and no date
  // keeps the reading's date (moved on when the time wraps past midnight). Other values
  // raise 5.
  //   reading->Load_from_NMEA("$GNRMC,081836,A,3751.65,S,14507.36,E,000.0,,130998,,,A*52",
  //                           SENTENCE_RULES_ANY_RECEIVER);
  bool Load_from_NMEA(const std::string& sentence, std::int32_t rules = 0);

  // --- XML ---
  // The element GPS_READING with ID, GMT, LATITUDE, LONGITUDE, SPEED, DIRECTION, LOCKED,
  // in the calling thread's regional settings; floats in the shortest text that reads
  // back as the same value. Example for a new reading: "<GPS_READING><ID>-1</ID>
  // <GMT>1/1/2001</GMT><LATITUDE>0</LATITUDE>...<LOCKED>False</LOCKED></GPS_READING>"
  // (no blanks between tags).
  std::string XML() const;
  // The Boolean False when the text is not well-formed (the reading is unchanged), else
  // the Integer -1 after Load_from_XMLDOM.
  Variant Load_From_XML(const std::string& xml);
  // theTree: a parsed document (an Xml_Document; another object raises 13, Nothing or a
  // document without a root 91). Sets each field present as "//GPS_READING/<CHILD>"
  // (the first match anywhere; ID is never read), marks the reading changed and returns
  // the Boolean True. A child that does not convert raises 13 (or 6), keeping the fields
  // set before it.
  Variant Load_from_XMLDOM(const Object_Ref& tree);

  Variant Invoke(std::string_view member, Invoke_Kind kind, Args& args) override;

  const Member_List& Describe() const override;

 private:
  friend struct detail::Columns_Of<GPS_Reading>;  // its stored columns reach its fields
  friend struct detail::Reading_Peer;  // tests and benchmarks set Id and the changed flag
  bool Load_Complete_Fix(const std::string& sentence);
  // Returns every field to its initial value, the changed flag included.
  void Reset() noexcept;
  void Set_Id(std::int32_t id) noexcept { id_ = id; }
  void Clear_Changed() noexcept { changed_ = false; }
  void Mark_Changed() noexcept { changed_ = true; }

  std::int32_t id_ = -1;
  float latitude_ = 0, longitude_ = 0, direction_ = 0, speed_ = 0;
  double gmt_ = Initial_GMT;
  bool locked_ = false;
  bool changed_ = false;
  // The complete fix: exact coordinates and the extra fields.
  std::optional<double> exact_latitude_, exact_longitude_;
  Fix_Extras extras_;
};

}  // namespace morvek
