#pragma once
// morvek::Geocoded_Region ("Morvek.Geocoded_Region"): the generic region, a name and a
// kind tag. It answers every geometric question with a constant (False, 0) and is written
// as the XML element GEOCODED_REGION. Circles and polygons offer the same region members
// by name (Id, Name, Inside, Overlaps, Area, Extreme_North/South/East/West, XML) but are
// separate classes: none derives from another. Not stored. Used by the creating thread.

#include <cstdint>
#include <memory>
#include <string>
#include "morvek/export.hpp"

#include "morvek/object.hpp"
#include "morvek/variant.hpp"

namespace morvek {

class Geocoded_Point;

enum Geocoded_Region_Enum : std::int32_t {
  Geocoded_Region_Invalid = -1,
  Geocoded_Region_Circle = 1,
  Geocoded_Region_Polygon = 2
};

class MORVEK_EXPORT Geocoded_Region : public Object {
 public:
  Geocoded_Region() = default;
  static std::shared_ptr<Geocoded_Region> Create();

  // Always -1: a generic region has no storage.
  std::int32_t Id() const noexcept { return -1; }
  const std::string& Name() const noexcept { return name_; }
  // Text that XML cannot carry (see Xml_Document) raises Invalid procedure call (5) and
  // keeps the old name.
  void Set_Name(std::string name);
  // A tag only: any 32-bit value is kept unchanged and changes no behaviour.
  std::int32_t Region_Type() const noexcept { return region_type_; }
  void Set_Region_Type(std::int32_t type) noexcept { region_type_ = type; }

  // Constant answers; the arguments (which may be null) are not read.
  bool Inside(const std::shared_ptr<Geocoded_Point>& pt) const noexcept;
  bool Overlaps(const std::shared_ptr<Geocoded_Region>& region) const noexcept;
  float Area() const noexcept { return 0; }           // square statute miles
  float Extreme_North() const noexcept { return 0; }  // degrees of latitude
  float Extreme_South() const noexcept { return 0; }
  float Extreme_East() const noexcept { return 0; }  // degrees of longitude
  float Extreme_West() const noexcept { return 0; }

  // The GEOCODED_REGION element: ID, NAME, REGION_TYPE.
  std::string XML() const;

  // By name, Inside takes a Geocoded_Point or Nothing and Overlaps a Geocoded_Region or
  // Nothing; any other value fails with Type mismatch (13).
  Variant Invoke(std::string_view member, Invoke_Kind kind, Args& args) override;
  const Member_List& Describe() const override;

 private:
  std::string name_;
  std::int32_t region_type_ = Geocoded_Region_Invalid;
};

}  // namespace morvek
