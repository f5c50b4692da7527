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

const detail::Class_Registration<Geocoded_Event> registration("Morvek.Geocoded_Event");

// The held reading, or error 91 when the event holds an empty reference.
GPS_Reading& Held(const std::shared_ptr<GPS_Reading>& reading) {
  if (!reading) Raise(error_number::Object_Not_Set);
  return *reading;
}

}  // namespace

Geocoded_Event::Geocoded_Event() { Reset(); }

void Geocoded_Event::Reset() {
  id_ = -1;
  name_.clear();
  observer_.clear();
  event_type_ = 0;
  notes_.clear();
  gps_ = GPS_Reading::Create();
  changed_ = false;
}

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

void Geocoded_Event::Set_Event_Type(std::int16_t event_type) noexcept {
  event_type_ = event_type;
  changed_ = true;
}

void Geocoded_Event::Set_GPS(std::shared_ptr<GPS_Reading> reading) noexcept {
  gps_ = std::move(reading);
  changed_ = true;
}

void Geocoded_Event::Copy_To(Variant& destination) const {
  Object_Ref target = detail::Object_Argument(destination);
  target.Put("Name", Variant(name_));
  target.Put("Observer", Variant(observer_));
  target.Put("Event_Type", Variant(event_type_));
  target.Put("Notes", Variant(notes_));
  // The destination shares this event's reading rather than receiving a copy.
  target.Put_Ref("GPS", Object_Ref(gps_));
}

bool Geocoded_Event::Equals(Variant& other_event) const {
  Object_Ref other = detail::Object_Argument(other_event);
  // Every part is evaluated, as a chain of non-short-circuit "And" would.
  bool same_type = detail::Is_True(Equal(Variant(event_type_), other.Get("Event_Type")));
  bool same_observer = detail::Is_True(Equal(Variant(observer_), other.Get("Observer")));
  bool same_notes = detail::Is_True(Equal(Variant(notes_), other.Get("Notes")));
  Variant other_reading = other.Get("GPS");
  bool same_reading = Held(gps_).Equals(other_reading);
  return same_type && same_observer && same_notes && same_reading;
}

Variant Geocoded_Event::Invoke(std::string_view member, Invoke_Kind kind, Args& args) {
  using detail::Put_Value;
  using detail::Require_Args;
  static const auto table = [] {
    detail::Member_Table<Geocoded_Event> t;
    t.Get("Id", 0, [](Geocoded_Event& e, Args&) { return Variant(e.Id()); });
    t.Get("Name", 0, [](Geocoded_Event& e, Args&) { return Variant(e.Name()); });
    t.Put("Name", 1, [](Geocoded_Event& e, Args& a) {
      e.Set_Name(Put_Value(a).To_String());
      return Variant();
    });
    t.Get("Notes", 0, [](Geocoded_Event& e, Args&) { return Variant(e.Notes()); });
    t.Put("Notes", 1, [](Geocoded_Event& e, Args& a) {
      e.Set_Notes(Put_Value(a).To_String());
      return Variant();
    });
    t.Get("Observer", 0, [](Geocoded_Event& e, Args&) { return Variant(e.Observer()); });
    t.Put("Observer", 1, [](Geocoded_Event& e, Args& a) {
      e.Set_Observer(Put_Value(a).To_String());
      return Variant();
    });
    t.Get("Event_Type", 0, [](Geocoded_Event& e, Args&) { return Variant(e.Event_Type()); });
    t.Put("Event_Type", 1, [](Geocoded_Event& e, Args& a) {
      e.Set_Event_Type(Put_Value(a).To_Integer());
      return Variant();
    });
    t.Get("GPS", 0, [](Geocoded_Event& e, Args&) { return Variant(Object_Ref(e.GPS())); });
    t.Put_Ref("GPS", 1, [](Geocoded_Event& e, Args& a) {
      e.Set_GPS(detail::Typed_Object_Argument<GPS_Reading>(Put_Value(a)));
      return Variant();
    });
    t.Method("Copy_To", 1, [](Geocoded_Event& e, Args& a) {
      Require_Args(a, 1);
      e.Copy_To(a[0]);
      return Variant();
    });
    t.Method("Equals", 1, [](Geocoded_Event& e, Args& a) {
      Require_Args(a, 1);
      return Variant(e.Equals(a[0]));
    });
    t.Method("Load_by_Id", 1, [](Geocoded_Event& e, Args& a) {
      Require_Args(a, 1);
      return Variant(e.Load_by_Id(a[0].To_Long()));
    });
    t.Method("Load_from_Recordset", 1, [](Geocoded_Event& e, Args& a) {
      Require_Args(a, 1);
      e.Load_from_Recordset(detail::Object_Argument(a[0]));
      return Variant();
    });
    t.Method("Load_from_SQL", 1, [](Geocoded_Event& e, Args& a) {
      Require_Args(a, 1);
      e.Load_from_SQL(a[0].To_String());
      return Variant();
    });
    t.Method("Save", 0, [](Geocoded_Event& e, Args&) { return Variant(e.Save()); });
    t.Method("Delete", 0, [](Geocoded_Event& e, Args&) { return Variant(e.Delete()); });
    t.Get("XML", 0, [](Geocoded_Event& e, Args&) { return Variant(e.XML()); });
    t.Method("Load_From_XML", 1, [](Geocoded_Event& e, Args& a) {
      Require_Args(a, 1);
      return e.Load_From_XML(a[0].To_String());
    });
    t.Method("Load_from_XMLDOM", 1, [](Geocoded_Event& e, Args& a) {
      Require_Args(a, 1);
      return e.Load_from_XMLDOM(detail::Object_Argument(a[0]));
    });
    return t;
  }();
  return table.Invoke(*this, member, kind, args);
}

}  // namespace morvek
