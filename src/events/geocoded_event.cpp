// Geocoded_Event: fields, copying, comparison and the by-name members. Storage is in
// event_storage.cpp, XML in event_xml.cpp.

#include "morvek/geocoded_event.hpp"

#include <utility>

#include "common/class_registration.hpp"
#include "common/member_table.hpp"
#include "common/object_arguments.hpp"
#include "morvek/error.hpp"
#include "xml/xml_text.hpp"

namespace morvek {
namespace {

// Holds one event's fields together with a shared reading, and lets hosts use it by member name.
// Each setter marks the event as changed, which is the flag Save looks at, while Reset clears it
// again. Copy_To and Equals reach the other object through its named members, so its own property
// code runs for each value. Invoke and Describe both go through one member table.
const detail::Class_Registration<Geocoded_Event> registration("Morvek.Geocoded_Event");

// The held reading, or error 91 when the event holds an empty reference.
GPS_Reading& Held(const std::shared_ptr<GPS_Reading>& reading) {
  if (!reading) Raise(error_number::Object_Not_Set);
  return *reading;
}

}  // namespace

Geocoded_Event::Geocoded_Event() { Reset(); }

// The constructor, Load_from_Recordset and Delete all rely on this for the starting state. With
// changed_ cleared, a Save right afterwards returns false and writes nothing.
void Geocoded_Event::Reset() {
  id_ = -1;
  name_.clear();
  observer_.clear();
  event_type_ = 0;
  notes_.clear();
  // A new event thus has a reading from the start; gps_ becomes null only when Set_GPS is given an
  // empty pointer.
  gps_ = GPS_Reading::Create();
  changed_ = false;
}

// What is kept is the result of Xml_Carried_Text, as for the notes and the observer. Loading from
// a recordset assigns the fields directly and does not pass through here.
void Geocoded_Event::Set_Name(std::string name) {
  name_ = detail::Xml_Carried_Text(std::move(name));
  changed_ = true;
}

void Geocoded_Event::Set_Notes(std::string notes) {
  notes_ = detail::Xml_Carried_Text(std::move(notes));
  changed_ = true;
}

void Geocoded_Event::Set_Observer(std::string observer) {
  observer_ = detail::Xml_Carried_Text(std::move(observer));
  changed_ = true;
}

// The number is not looked up in EVENT_TYPES, and setting the value already held still marks the
// event as changed.
void Geocoded_Event::Set_Event_Type(std::int16_t event_type) noexcept {
  event_type_ = event_type;
  changed_ = true;
}

// An empty pointer is accepted here; the error 91 comes later, from Save, XML or Equals. The event
// shares the reading with whoever else holds it.
void Geocoded_Event::Set_GPS(std::shared_ptr<GPS_Reading> reading) noexcept {
  gps_ = std::move(reading);
  changed_ = true;
}

// The Id is not copied, so the destination keeps its own row identity. The members are set one at
// a time, so an error in one leaves those before it already changed.
void Geocoded_Event::Copy_To(Variant& destination) const {
  Object_Ref target = detail::Object_Argument(destination);
  target.Put("Name", Variant(name_));
  target.Put("Observer", Variant(observer_));
  target.Put("Event_Type", Variant(event_type_));
  target.Put("Notes", Variant(notes_));
  // The destination shares this event's reading rather than receiving a copy.
  target.Put_Ref("GPS", Object_Ref(gps_));
}

// Name and Id take no part: two events with different names but the same type, observer, notes and
// reading are equal.
bool Geocoded_Event::Equals(Variant& other_event) const {
  Object_Ref other = detail::Object_Argument(other_event);
  // Every part is evaluated, as a chain of non-short-circuit "And" would.
  bool same_type = detail::Is_True(Equal(Variant(event_type_), other.Get("Event_Type")));
  bool same_observer = detail::Is_True(Equal(Variant(observer_), other.Get("Observer")));
  bool same_notes = detail::Is_True(Equal(Variant(notes_), other.Get("Notes")));
  Variant other_reading = other.Get("GPS");
  // Reached even when an earlier part already differs, so an event without a reading raises 91
  // here instead of returning false.
  bool same_reading = Held(gps_).Equals(other_reading);
  return same_type && same_observer && same_notes && same_reading;
}

namespace {

const detail::Member_Table<Geocoded_Event>& Members() {
  using E = Geocoded_Event;
  // Built once, on the first call, and then shared by all events. It holds member pointers and no
  // object; Invoke supplies the event to act on.
  static const auto table = [] {
    detail::Member_Table<E> t;
    t.Property("Id", &E::Id, "Row identifier in GEOCODED_EVENTS; -1 until stored");
    t.Property("Name", &E::Name, &E::Set_Name, "The event's name");
    t.Property("Notes", &E::Notes, &E::Set_Notes, "Free text about the event");
    t.Property("Observer", &E::Observer, &E::Set_Observer, "Who saw the event");
    t.Property("Event_Type", &E::Event_Type, &E::Set_Event_Type,
               "The EVENT_TYPE_ID of what was seen, a 16-bit number (6 outside its range)");
    // Registered apart from the plain properties because its value is an object; Copy_To sets it
    // with Put_Ref where the others use Put.
    t.Object_Property("GPS", &E::GPS, &E::Set_GPS,
                      "The place and time of the event: a GPS_Reading held, not copied");
    t.Method("Copy_To", &E::Copy_To, {{"Destination", "Object"}},
             "Sets Name, Observer, Event_Type and Notes of Destination by name and shares "
             "this event's GPS reading with it");
    t.Method("Equals", &E::Equals, {{"other_event", "Object"}},
             "True when Event_Type, Observer, Notes and the GPS reading of other_event equal "
             "this event's");
    t.Method("Load_by_Id", &E::Load_by_Id, {"Id"},
             "Loads the GEOCODED_EVENTS row with this Id and its reading; True once the query "
             "ran");
    t.Method("Load_from_Recordset", &E::Load_from_Recordset, {"rsLoad"},
             "Loads the current row of an open recordset and its reading");
    t.Method("Load_from_SQL", &E::Load_from_SQL, {"sql"},
             "Loads the first row of a query on GEOCODED_EVENTS and its reading");
    t.Method("Save", &E::Save,
             "Saves the reading first, then the event when it changed; True when written (91 "
             "without a reading)");
    t.Method("Delete", &E::Delete,
             "Deletes the event's row (its reading's row stays); False for one never stored");
    t.Property("XML", &E::XML,
               "The GEOCODED_EVENT element with the reading's GPS_READING (91 without a "
               "reading)");
    t.Method("Load_From_XML", &E::Load_From_XML, {"theXML"},
             "Loads GEOCODED_EVENT text: False when not well-formed, -1 loaded, 0 without an "
             "event element (13 or 6 for a child that does not convert)");
    t.Method("Load_from_XMLDOM", &E::Load_from_XMLDOM, {"theTree"},
             "Loads the event and its reading from a parsed Morvek.XML_Document (91 without a "
             "root element; 13 or 6 for a child that does not convert)");
    return t;
  }();
  return table;
}

}  // namespace

Variant Geocoded_Event::Invoke(std::string_view member, Invoke_Kind kind, Args& args) {
  return Members().Invoke(*this, member, kind, args);
}

const Member_List& Geocoded_Event::Describe() const { return Members().Describe(); }

}  // namespace morvek
