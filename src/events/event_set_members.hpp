#pragma once
// Access to the events held by an event set's members.

#include "morvek/error.hpp"
#include "morvek/geocoded_event.hpp"
#include "morvek/variant.hpp"

namespace morvek::detail {

// The event a member holds; error 91 for a member that holds an empty reference.
inline Geocoded_Event& Event_Of(const Variant& member) {
  auto event = member.To_Object().As<Geocoded_Event>();
  if (!event) Raise(error_number::Object_Not_Set);
  return *event;
}

}  // namespace morvek::detail
