// Geocoded_Region: the generic region (constant geometry), its GEOCODED_REGION element,
// by-name members and registration as "Morvek.Geocoded_Region".

#include "morvek/geocoded_region.hpp"

#include <string>

#include "common/class_registration.hpp"
#include "common/member_table.hpp"
#include "common/object_arguments.hpp"
#include "morvek/geocoded_point.hpp"
#include "xml/xml_text.hpp"

namespace morvek {
namespace {

using detail::Put_Value;
using detail::Require_Args;

const detail::Class_Registration<Geocoded_Region> registration("Morvek.Geocoded_Region");

detail::Member_Table<Geocoded_Region> Build_Table() {
  detail::Member_Table<Geocoded_Region> t;
  t.Get("Id", 0, [](Geocoded_Region& r, Args&) { return Variant(r.Id()); });
  t.Get("Name", 0, [](Geocoded_Region& r, Args&) { return Variant(r.Name()); });
  t.Put("Name", 1, [](Geocoded_Region& r, Args& a) {
    r.Set_Name(Put_Value(a).To_String());
    return Variant();
  });
  t.Get("Region_Type", 0, [](Geocoded_Region& r, Args&) { return Variant(r.Region_Type()); });
  t.Put("Region_Type", 1, [](Geocoded_Region& r, Args& a) {
    r.Set_Region_Type(Put_Value(a).To_Long());
    return Variant();
  });
  t.Method("Inside", 1, [](Geocoded_Region& r, Args& a) {
    Require_Args(a, 1);
    return Variant(r.Inside(detail::Typed_Object_Argument<Geocoded_Point>(a[0])));
  });
  t.Method("Overlaps", 1, [](Geocoded_Region& r, Args& a) {
    Require_Args(a, 1);
    return Variant(r.Overlaps(detail::Typed_Object_Argument<Geocoded_Region>(a[0])));
  });
  t.Get("Area", 0, [](Geocoded_Region& r, Args&) { return Variant(r.Area()); });
  t.Get("Extreme_North", 0, [](Geocoded_Region& r, Args&) { return Variant(r.Extreme_North()); });
  t.Get("Extreme_South", 0, [](Geocoded_Region& r, Args&) { return Variant(r.Extreme_South()); });
  t.Get("Extreme_East", 0, [](Geocoded_Region& r, Args&) { return Variant(r.Extreme_East()); });
  t.Get("Extreme_West", 0, [](Geocoded_Region& r, Args&) { return Variant(r.Extreme_West()); });
  t.Get("XML", 0, [](Geocoded_Region& r, Args&) { return Variant(r.XML()); });
  return t;
}

}  // namespace

void Geocoded_Region::Set_Name(std::string name) {
  name_ = detail::Xml_Carried_Text(std::move(name));
}

std::shared_ptr<Geocoded_Region> Geocoded_Region::Create() {
  return std::make_shared<Geocoded_Region>();
}

bool Geocoded_Region::Inside(const std::shared_ptr<Geocoded_Point>&) const noexcept {
  return false;
}

bool Geocoded_Region::Overlaps(const std::shared_ptr<Geocoded_Region>&) const noexcept {
  return false;
}

std::string Geocoded_Region::XML() const {
  return "<GEOCODED_REGION><ID>" + std::to_string(Id()) + "</ID><NAME>" +
         detail::Xml_Escape(name_) + "</NAME><REGION_TYPE>" + std::to_string(region_type_) +
         "</REGION_TYPE></GEOCODED_REGION>";
}

Variant Geocoded_Region::Invoke(std::string_view member, Invoke_Kind kind, Args& args) {
  static const detail::Member_Table<Geocoded_Region> table = Build_Table();
  return table.Invoke(*this, member, kind, args);
}

}  // namespace morvek
