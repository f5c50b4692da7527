#pragma once
// morvek::Geocoded_Event ("Morvek.Geocoded_Event"): an observer saw something of a
// numbered event type at the place and time of a GPS reading.
//
// The event holds its reading by shared reference (GPS): the same reading may be held by
// the host and by other events. Changes made through that reference change what the event
// stores but do not set the event's changed flag; only the event's setters and a
// successful Load_from_XMLDOM set it, and Save writes only when it is set. Id is -1 until
// the event is stored in GEOCODED_EVENTS. Loads, saves and deletes use the thread's
// shared connection string (see morvek/database.hpp on kept connections and batches). An
// event belongs to the thread that created it.
//
// By-name members: Id (get); Name, Notes, Observer, Event_Type (get/put); GPS (get,
// put by reference); Copy_To(Destination), Equals(other_event), Load_by_Id(Id),
// Load_from_Recordset(rsLoad), Load_from_SQL(sql), Save, Delete, XML (get),
// Load_From_XML(theXML), Load_from_XMLDOM(theTree).

#include <cstdint>
#include <memory>
#include <string>
#include "morvek/export.hpp"

#include "morvek/gps_reading.hpp"
#include "morvek/object.hpp"
#include "morvek/variant.hpp"

namespace morvek {

namespace detail {
template <class T>
struct Columns_Of;
}  // namespace detail

class MORVEK_EXPORT Geocoded_Event : public Object {
 public:
  // Use Create() (or Create_Object("Morvek.Geocoded_Event")): events are shared objects.
  Geocoded_Event();
  static std::shared_ptr<Geocoded_Event> Create() { return std::make_shared<Geocoded_Event>(); }

  // --- Fields; every setter stores the value unchanged and sets the changed flag ---
  std::int32_t Id() const noexcept { return id_; }
  const std::string& Name() const noexcept { return name_; }
  const std::string& Notes() const noexcept { return notes_; }
  const std::string& Observer() const noexcept { return observer_; }
  // An EVENT_TYPE_ID of EVENT_TYPES; not checked against the table.
  std::int16_t Event_Type() const noexcept { return event_type_; }
  // The held reading itself, not a copy; nullptr when set to an empty reference.
  const std::shared_ptr<GPS_Reading>& GPS() const noexcept { return gps_; }
  bool Changed() const noexcept { return changed_; }
  // Text that XML cannot carry (see Xml_Document) raises Invalid procedure call (5) and
  // keeps the old value.
  void Set_Name(std::string name);
  void Set_Notes(std::string notes);
  void Set_Observer(std::string observer);
  void Set_Event_Type(std::int16_t event_type) noexcept;
  // Holds `reading` as given (no copy); nullptr is accepted.
  void Set_GPS(std::shared_ptr<GPS_Reading> reading) noexcept;

  // Sets Name, Observer, Event_Type and Notes of `destination` (any object with those
  // members) by name, then makes its GPS refer to this event's reading. Id is not copied.
  void Copy_To(Variant& destination) const;
  // True when Event_Type, Observer and Notes (exact, letter case counts) are equal and
  // this reading's Equals(other's GPS) holds. Name and Id take no part. Raises 91 when
  // this event's GPS is empty.
  bool Equals(Variant& other_event) const;

  // --- Storage in GEOCODED_EVENTS ---
  // Loads the event with that identifier and its reading. True once the query ran, also
  // when no row matched (then the event is blank with Id -1).
  bool Load_by_Id(std::int32_t id);
  // Runs the caller's complete query unchanged and loads its first row.
  void Load_from_SQL(const std::string& sql);
  // Blanks the event (a new reading object), then loads the recordset's current row and
  // the reading that its GPS_READING_ID names. The recordset is not moved. A null column
  // raises 94 and an EVENT_TYPE_ID outside 16 bits raises 6; columns read before the
  // failing one keep their values and the reading is not loaded.
  void Load_from_Recordset(const Object_Ref& recordset);
  // Saves the reading first, then inserts or updates the event's row. True when the row
  // was written, False when nothing had changed (then the reading is not saved either).
  // Raises 91 when there is something to save and GPS is empty.
  bool Save();
  // Deletes the event's row (not its reading's) and blanks the event. False, touching no
  // database, for an event that was never stored.
  bool Delete();

  // --- XML: the element GEOCODED_EVENT, with the reading's GPS_READING nested ---
  // Raises 91 when GPS is empty.
  std::string XML() const;
  // The Boolean False when the text is not well-formed (nothing changes); otherwise the
  // Integer -1 when an event element was loaded and 0 when there was none.
  Variant Load_From_XML(const std::string& xml);
  // tree: a parsed Xml_Document. Returns the Boolean True when a GEOCODED_EVENT element
  // was found and loaded (the changed flag is then set), False when there is none.
  // An EVENT_TYPE text that is no number raises 13, one outside 16 bits raises 6.
  Variant Load_from_XMLDOM(const Object_Ref& tree);

  Variant Invoke(std::string_view member, Invoke_Kind kind, Args& args) override;

  const Member_List& Describe() const override;

 private:
  friend struct detail::Columns_Of<Geocoded_Event>;  // its stored columns reach its fields
  // Every field to its initial value, a new reading object, the changed flag clear.
  void Reset();

  std::int32_t id_ = -1;
  std::string name_;
  std::string observer_;
  std::int16_t event_type_ = 0;
  std::string notes_;
  std::shared_ptr<GPS_Reading> gps_;
  bool changed_ = false;
};

}  // namespace morvek
