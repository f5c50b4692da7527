#pragma once
// morvek::Geocoded_Point ("Morvek.Geocoded_Point"): a named geographic position, stored
// one row each in GEOCODED_POINTS and written as the XML element GEOCODED_POINT.
//
// Units: Latitude and Longitude are 32-bit floats in decimal degrees (north and east
// positive, no range enforced); distances are statute miles, bearings degrees clockwise
// from north. Id is -1 until the point is stored. Setters store the value unchanged and
// set the changed flag; Save writes only a changed point. A point is used by the thread
// that created it; its loads, saves and deletes use that thread's shared connection
// string (see morvek/database.hpp).
//
// Arguments typed as Variant holding an object (Destination, other_point, A) are
// late-bound: any object with Latitude and Longitude (and Name for Copy_To) serves, a
// point or a GPS_Reading. Failures raise morvek::Error; nothing is caught.

#include <cstdint>
#include <memory>
#include <string>
#include "morvek/export.hpp"

#include "morvek/object.hpp"
#include "morvek/variant.hpp"

namespace morvek {

namespace detail {
template <class T>
struct Columns_Of;
}  // namespace detail

class MORVEK_EXPORT Geocoded_Point : public Object {
 public:
  // Use Create() (or Create_Object("Morvek.Geocoded_Point")): points are shared objects.
  Geocoded_Point() = default;
  static std::shared_ptr<Geocoded_Point> Create();

  // --- Fields ---
  std::int32_t Id() const noexcept { return id_; }
  const std::string& Name() const noexcept { return name_; }
  float Latitude() const noexcept { return latitude_; }
  float Longitude() const noexcept { return longitude_; }
  // True when a field was set since the point was created, loaded or saved.
  bool Changed() const noexcept { return changed_; }
  // Text that XML cannot carry (see Xml_Document) raises Invalid procedure call (5) and
  // keeps the old name.
  void Set_Name(std::string name);
  // Any finite value; a NaN or an infinity raises Overflow (6) and keeps the old value.
  void Set_Latitude(float degrees);
  void Set_Longitude(float degrees);

  // Assigns Name, Latitude and Longitude (in this order) on Destination by name; the Id
  // is not copied. Fails on the first member the destination lacks (error 438).
  void Copy_To(Variant& destination) const;
  // True when other_point's Latitude and Longitude equal this point's exactly; a Null
  // from the other object counts as unequal. Name and Id are not compared.
  bool Equals(Variant& other_point) const;

  // Great-circle distance in statute miles (spherical law of cosines, 60 nautical miles
  // per degree); 0 for two equal positions.
  float Distance_To(Variant& a) const;
  // Plane bearing in degrees [0, 360) from the latitude/longitude differences; a point at
  // the same position gives 180.
  float Bearing_To(Variant& a) const;
  // The same to a position given in degrees (north and east positive).
  float Distance_To(float latitude, float longitude) const;
  float Bearing_To(float latitude, float longitude) const;

  // --- Storage in GEOCODED_POINTS ---
  // Loads the row with that key; True once the query ran, also when no row matched (the
  // point is then left reset, Id -1).
  bool Load_by_Id(std::int32_t id);
  // Runs the caller's complete query and loads its first row (reset when it has none).
  void Load_from_SQL(const std::string& sql);
  // Loads the current row of an open recordset (any object with EOF and Fields by name)
  // without moving it; at its end the point stays reset.
  void Load_from_Recordset(const Object_Ref& recordset);
  // Writes a changed point (insert when Id is -1, else update of its row). True when a
  // row was written, False when nothing needed writing. On failure the flag stays set.
  bool Save();
  // Removes the point's row (True) or, for a point never stored, touches nothing (False);
  // then resets the point.
  bool Delete();

  // The GEOCODED_POINT element of the current fields.
  std::string XML() const;

  Variant Invoke(std::string_view member, Invoke_Kind kind, Args& args) override;

  const Member_List& Describe() const override;

 private:
  friend struct detail::Columns_Of<Geocoded_Point>;  // its stored columns reach its fields
  void Reset() noexcept;

  std::int32_t id_ = -1;
  std::string name_;
  float latitude_ = 0;
  float longitude_ = 0;
  bool changed_ = false;
};

}  // namespace morvek
