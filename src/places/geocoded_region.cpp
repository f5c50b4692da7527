// Geocoded_Region: the generic region (constant geometry), its GEOCODED_REGION element,
// by-name members and registration as "Morvek.Geocoded_Region".

#include "morvek/geocoded_region.hpp"

#include <string>

#include "common/class_registration.hpp"
#include "common/member_table.hpp"
#include "morvek/geocoded_point.hpp"
#include "xml/xml_text.hpp"

namespace morvek {
namespace {

// Provides the region that has a name and a type tag but no shape of its own. Inside and Overlaps
// give a constant answer whatever they are passed, and XML writes out the identifier, name and
// tag. Calls by name and the member descriptions go through one shared table, and the registration
// here ties the class to its text name.
const detail::Class_Registration<Geocoded_Region> registration("Morvek.Geocoded_Region");

const detail::Member_Table<Geocoded_Region>& Members() {
  using R = Geocoded_Region;
  // The lambda fills the table once, on the first call; later calls return the same object, so
  // references to it stay good.
  static const auto table = [] {
    detail::Member_Table<R> t;
    t.Property("Id", &R::Id, "-1: the generic region is not stored");
    t.Property("Name", &R::Name, &R::Set_Name, "The region's name");
    // The tag can be assigned, but Inside and Overlaps do not consult it: setting 1 or 2 does not
    // give the region a circle's or polygon's geometry.
    t.Property("Region_Type", &R::Region_Type, &R::Set_Region_Type,
               "A tag only: -1 invalid, 1 Geocoded_Region_Circle, 2 Geocoded_Region_Polygon");
    t.Method("Inside", &R::Inside, {{"pt", "Geocoded_Point"}}, "Always False");
    t.Method("Overlaps", &R::Overlaps, {{"region", "Geocoded_Region"}}, "Always False");
    t.Property("Area", &R::Area, "0 square statute miles");
    t.Property("Extreme_North", &R::Extreme_North, "0 degrees of latitude");
    t.Property("Extreme_South", &R::Extreme_South, "0 degrees of latitude");
    t.Property("Extreme_East", &R::Extreme_East, "0 degrees of longitude");
    t.Property("Extreme_West", &R::Extreme_West, "0 degrees of longitude");
    t.Property("XML", &R::XML, "The GEOCODED_REGION element (ID, NAME, REGION_TYPE)");
    return t;
  }();
  return table;
}

}  // namespace

void Geocoded_Region::Set_Name(std::string name) {
  // Checked on the way in, because XML() later writes this text; a refused name leaves the old one
  // standing.
  name_ = detail::Xml_Carried_Text(std::move(name));
}

std::shared_ptr<Geocoded_Region> Geocoded_Region::Create() {
  return std::make_shared<Geocoded_Region>();
}

// The parameter is unnamed and never read, so a null point gives False here, where a circle raises
// an error.
bool Geocoded_Region::Inside(const std::shared_ptr<Geocoded_Point>&) const noexcept {
  return false;
}

bool Geocoded_Region::Overlaps(const std::shared_ptr<Geocoded_Region>&) const noexcept {
  return false;
}

// Only the name can hold markup characters and needs escaping; the identifier and the tag are
// written as numbers.
std::string Geocoded_Region::XML() const {
  return "<GEOCODED_REGION><ID>" + std::to_string(Id()) + "</ID><NAME>" +
         detail::Xml_Escape(name_) + "</NAME><REGION_TYPE>" + std::to_string(region_type_) +
         "</REGION_TYPE></GEOCODED_REGION>";
}

Variant Geocoded_Region::Invoke(std::string_view member, Invoke_Kind kind, Args& args) {
  return Members().Invoke(*this, member, kind, args);
}

const Member_List& Geocoded_Region::Describe() const { return Members().Describe(); }

}  // namespace morvek
