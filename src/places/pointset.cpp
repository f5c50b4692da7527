// Geocoded_PointSet: membership, enumeration and the GEOCODED_POINTSET element. The
// members live in a morvek::Collection as variants holding point references.

#include "morvek/geocoded_pointset.hpp"

#include <string>

#include "morvek/error.hpp"
#include "morvek/geocoded_point.hpp"

namespace morvek {

// Wraps a Collection so that callers work with typed point pointers while the storage holds
// variants. Add packs a pointer into a variant, and Item and the iterator unpack it again. The
// constructor creates the collection at once, so the members here use it without a null check.
Geocoded_PointSet::Geocoded_PointSet() : members_(Collection::Create()) {}

std::shared_ptr<Geocoded_PointSet> Geocoded_PointSet::Create() {
  return std::make_shared<Geocoded_PointSet>();
}

// Only the set lets go of its points; their stored rows stay, unlike with Delete.
void Geocoded_PointSet::Reset() {
  members_ = Collection::Create();
  name_.clear();
}

// A member holding Nothing comes out as a null pointer, so loops over the set must test it.
std::shared_ptr<Geocoded_Point> Geocoded_PointSet::Iterator::operator*() const {
  return (*at_).To_Object().As<Geocoded_Point>();
}

std::shared_ptr<Geocoded_Point> Geocoded_PointSet::Item(const Variant& index) const {
  return members_->Item(index).To_Object().As<Geocoded_Point>();
}

// A null item is not refused here; it surfaces later, when XML or Save reaches it.
void Geocoded_PointSet::Add(const std::shared_ptr<Geocoded_Point>& item, const std::string& key,
                            const Variant& before, const Variant& after) {
  // An empty key files the point without one.
  members_->Add(Variant(Object_Ref(item)), key.empty() ? Variant::Missing() : Variant(key), before,
                after);
}

void Geocoded_PointSet::Remove(const Variant& index) { members_->Remove(index); }

Object_Ref Geocoded_PointSet::NewEnum() const { return members_->NewEnum(); }

std::string Geocoded_PointSet::XML() const {
  std::string xml = "<GEOCODED_POINTSET>";
  for (const std::shared_ptr<Geocoded_Point>& point : *this) {
    // One null member fails the whole call, and the text built so far is discarded.
    if (!point) Raise(error_number::Object_Not_Set);
    xml += point->XML();
  }
  xml += "</GEOCODED_POINTSET>";
  return xml;
}

}  // namespace morvek
