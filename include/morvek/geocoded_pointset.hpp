#pragma once
// morvek::Geocoded_PointSet ("Morvek.Geocoded_PointSet"): an ordered collection of
// Geocoded_Point references, each optionally filed under a unique text key (letter case
// ignored), with a name of its own. Positions run from 1 to Count; removal closes the
// gap. The set holds the caller's point objects, not copies; the same point may be a
// member more than once. Written as the XML element GEOCODED_POINTSET (the name is not
// written). Used by the creating thread; it touches the database only through its
// members' Save and Delete.
//
// Errors: a position outside 1..Count raises Subscript out of range (9), an unknown key
// Invalid procedure call (5), a key already used 457; a failed Add adds nothing.
// By name, `item` is the default member (also reached as ""), and NewEnum returns an
// enumerator; C++ hosts can use a range-for over the points.

#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include "morvek/export.hpp"

#include "morvek/collection.hpp"
#include "morvek/object.hpp"
#include "morvek/variant.hpp"

namespace morvek {

class Geocoded_Point;

class MORVEK_EXPORT Geocoded_PointSet : public Object {
 public:
  Geocoded_PointSet();
  static std::shared_ptr<Geocoded_PointSet> Create();

  const std::string& Name() const noexcept { return name_; }
  void Set_Name(std::string name) { name_ = std::move(name); }

  // index: a whole number (position from 1) or text (key). Returns the member itself.
  std::shared_ptr<Geocoded_Point> Item(const Variant& index) const;
  std::int32_t Count() const noexcept { return members_->Count(); }
  // key "" adds without a key. before/after: Missing when not given, else a position or
  // a key naming a member; giving both fails with 5. Nothing changes on failure.
  void Add(const std::shared_ptr<Geocoded_Point>& item, const std::string& key = "",
           const Variant& before = Variant::Missing(), const Variant& after = Variant::Missing());
  // Takes the member out of the set; the point and its row are not touched.
  void Remove(const Variant& index);
  // Deletes every member's row (Geocoded_Point::Delete, resetting the point) from the last
  // position down and removes it. More than 32767 members fail with Overflow (6) before
  // anything is touched; a failing member stops it, keeping it and those before it.
  void Delete();
  // Saves every member in order (each writes only when changed); True when all ran.
  bool Save();
  // Replaces the members by one new point per remaining row of the recordset (no keys),
  // clears the name and leaves the recordset at its end. A failing row stops it with its
  // error, the recordset on that row; the set then holds the rows loaded before it, or,
  // when the very first row fails, keeps its former members and name.
  void Load_from_Recordset(const Object_Ref& recordset);
  // An enumerator (by-name Next/Reset) over the members in order.
  Object_Ref NewEnum() const;
  // "<GEOCODED_POINTSET>" + each member's XML in order + "</GEOCODED_POINTSET>".
  std::string XML() const;

  // Forward iteration over the members in order, as shared_ptr<Geocoded_Point>, over a
  // snapshot taken by begin(): the loop may Add, Remove, Delete or reload the set.
  class Iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = std::shared_ptr<Geocoded_Point>;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = value_type;
    explicit Iterator(Collection::Iterator at) : at_(at) {}
    value_type operator*() const;
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++at_;
      return before;
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.at_ == b.at_; }

   private:
    Collection::Iterator at_;
  };
  Iterator begin() const { return Iterator(members_->begin()); }
  Iterator end() const noexcept { return Iterator(members_->end()); }

  Variant Invoke(std::string_view member, Invoke_Kind kind, Args& args) override;

  const Member_List& Describe() const override;

 private:
  void Reset();

  std::shared_ptr<Collection> members_;
  std::string name_;
};

}  // namespace morvek
