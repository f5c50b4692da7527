#pragma once
// morvek::Event_Type ("Morvek.Event_Type"): a read-only view of one row of EVENT_TYPES.
//
// A fresh object, and one whose last load found no row, reads Name "", Category_Id -1 and
// Icon "". Every load first returns the object to those values, then fills it from at
// most one row, so values of two rows never mix. The library never writes EVENT_TYPES.
// Loads use the thread's shared connection string. An object belongs to the thread that
// created it.
//
// By-name members: Name, Category_Id, Icon (get); Load_by_Id(Id), Load_from_SQL(sql),
// Load_from_Recordset(rsLoad).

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

class MORVEK_EXPORT Event_Type : public Object {
 public:
  Event_Type() = default;
  static std::shared_ptr<Event_Type> Create() { return std::make_shared<Event_Type>(); }

  // The type's display name ("" when nothing is loaded).
  const std::string& Name() const noexcept { return name_; }
  // Number of the type's category, given no further meaning (-1 when nothing is loaded).
  std::int32_t Category_Id() const noexcept { return category_id_; }
  // The icon reference, passed through unchanged ("" when nothing is loaded).
  const std::string& Icon() const noexcept { return icon_; }

  // Loads the row whose EVENT_TYPE_ID is `id`. Returns True once the query ran, also when
  // no row matched (then the object reads as a fresh one).
  bool Load_by_Id(std::int32_t id);
  // Runs the caller's complete query unchanged and loads its first row (or resets).
  void Load_from_SQL(const std::string& sql);
  // Loads the current row of an open recordset without moving it; at its end the object
  // stays reset. A null column raises 94, a non-numeric or out-of-range category 13 or 6;
  // the columns read before the failing one keep their values.
  void Load_from_Recordset(const Object_Ref& recordset);

  Variant Invoke(std::string_view member, Invoke_Kind kind, Args& args) override;

  const Member_List& Describe() const override;

 private:
  friend struct detail::Columns_Of<Event_Type>;  // its stored columns reach its fields
  void Reset() noexcept;

  std::string name_;
  std::int32_t category_id_ = -1;
  std::string icon_;
};

}  // namespace morvek
