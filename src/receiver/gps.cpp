// The GPS class: forwards to its receiver window and relays the window's events.

#include "morvek/gps.hpp"

#include "common/class_registration.hpp"
#include "common/member_table.hpp"
#include "morvek/error.hpp"
#include "receiver/receiver_window.hpp"

namespace morvek {
namespace {

const detail::Class_Registration<GPS> registration("Morvek.GPS");

}  // namespace

GPS::GPS() : window_(detail::Receiver_Window::Create()) {
  // The window clears these when it closes, which ~GPS does first, so `this` is valid
  // whenever they run.
  window_->Set_Events(detail::Receiver_Window::Events{
      [this](const std::shared_ptr<GPS_Reading>& position) { Relay_New_Reading(position); },
      [this] { Relay(&GPS_Events::unlocked); }, [this] { Relay(&GPS_Events::no_data); }});
}

GPS::~GPS() { window_->Close(); }

std::shared_ptr<GPS> GPS::Create() { return std::make_shared<GPS>(); }

float GPS::Latitude() const { return window_->Reading()->Latitude(); }
float GPS::Longitude() const { return window_->Reading()->Longitude(); }
double GPS::GMT() const { return window_->Reading()->GMT(); }
float GPS::Direction() const { return window_->Reading()->Direction(); }
float GPS::Speed() const { return window_->Reading()->Speed(); }
bool GPS::Locked() const { return window_->Reading()->Locked(); }

std::int32_t GPS::Mode() const { return window_->Mode(); }

void GPS::Set_Mode(std::int32_t mode) {
  if (mode < INT16_MIN || mode > INT16_MAX) Raise(error_number::Overflow);
  window_->Set_Mode(static_cast<std::int16_t>(mode));
}

Object_Ref GPS::Current_Reading() const {
  Object_Ref copy = Create_Object("Morvek.GPS_Reading");
  Variant destination(copy);
  window_->Reading()->Copy_To(destination);
  return copy;
}

void GPS::Enable() { window_->Enable(); }
void GPS::Disable() { window_->Disable(); }
void GPS::Show_GUI() { window_->Show_GUI(); }
void GPS::Hide_GUI() { window_->Hide_GUI(); }
std::string GPS::Settings() const { return window_->Settings(); }
void GPS::Set_Settings(const std::string& settings) { window_->Set_Settings(settings); }
std::int16_t GPS::CommPort() const { return window_->CommPort(); }
void GPS::Set_CommPort(std::int16_t port) { window_->Set_CommPort(port); }

Object_Ref GPS::Window() const { return Object_Ref(window_); }

GPS::Connection_Id GPS::Connect(GPS_Events handlers) {
  Connection_Id id = next_connection_++;
  handlers_.emplace(id, std::move(handlers));
  return id;
}

void GPS::Disconnect(Connection_Id id) noexcept { handlers_.erase(id); }

void GPS::Relay_New_Reading(const std::shared_ptr<GPS_Reading>& position) {
  // Handlers may release this object or change the connections while they run.
  std::shared_ptr<Object> keep_alive = weak_from_this().lock();
  std::map<Connection_Id, GPS_Events> handlers = handlers_;
  for (auto& [id, events] : handlers)
    if (events.new_reading) events.new_reading(position);
}

void GPS::Relay(std::function<void()> GPS_Events::*event) {
  std::shared_ptr<Object> keep_alive = weak_from_this().lock();
  std::map<Connection_Id, GPS_Events> handlers = handlers_;
  for (auto& [id, events] : handlers)
    if (events.*event) (events.*event)();
}

Variant GPS::Invoke(std::string_view member, Invoke_Kind kind, Args& args) {
  using detail::Put_Value;
  static const detail::Member_Table<GPS> members = [] {
    detail::Member_Table<GPS> t;
    auto run = [](void (GPS::*op)()) {
      return [op](GPS& g, Args&) {
        (g.*op)();
        return Variant();
      };
    };
    t.Get("Latitude", 0, [](GPS& g, Args&) { return Variant(g.Latitude()); })
        .Get("Longitude", 0, [](GPS& g, Args&) { return Variant(g.Longitude()); })
        .Get("GMT", 0, [](GPS& g, Args&) { return Variant::Date(g.GMT()); })
        .Get("Direction", 0, [](GPS& g, Args&) { return Variant(g.Direction()); })
        .Get("Speed", 0, [](GPS& g, Args&) { return Variant(g.Speed()); })
        .Get("Locked", 0, [](GPS& g, Args&) { return Variant(g.Locked()); })
        .Get("Mode", 0, [](GPS& g, Args&) { return Variant(g.Mode()); })
        .Put("Mode", 1,
             [](GPS& g, Args& a) {
               // Narrowed to 16 bits: Overflow (6) outside the range, nothing changed.
               g.Set_Mode(Put_Value(a).To_Integer());
               return Variant();
             })
        .Method("Current_Reading", 0, [](GPS& g, Args&) { return Variant(g.Current_Reading()); })
        .Method("Enable", 0, run(&GPS::Enable))
        .Method("Disable", 0, run(&GPS::Disable))
        .Method("Show_GUI", 0, run(&GPS::Show_GUI))
        .Method("Hide_GUI", 0, run(&GPS::Hide_GUI))
        .Get("Settings", 0, [](GPS& g, Args&) { return Variant(g.Settings()); })
        .Put("Settings", 1,
             [](GPS& g, Args& a) {
               g.Set_Settings(Put_Value(a).To_String());
               return Variant();
             })
        .Get("CommPort", 0, [](GPS& g, Args&) { return Variant(g.CommPort()); })
        .Put("CommPort", 1, [](GPS& g, Args& a) {
          g.Set_CommPort(Put_Value(a).To_Integer());
          return Variant();
        });
    return t;
  }();
  return members.Invoke(*this, member, kind, args);
}

namespace {

std::shared_ptr<GPS> As_GPS(const Object_Ref& gps) {
  std::shared_ptr<GPS> typed = gps.As<GPS>();
  if (!typed) Raise(gps.Is_Nothing() ? error_number::Object_Not_Set : error_number::Type_Mismatch);
  return typed;
}

// Calls a sink member by name; a sink need not have every event member.
void Call_Sink(const Object_Ref& sink, std::string_view member, Args& args) {
  try {
    sink.Call(member, args);
  } catch (const Error& e) {
    if (e.Number() != error_number::Member_Not_Found) throw;
  }
}

}  // namespace

GPS::Connection_Id Connect_Events(const Object_Ref& gps, const Object_Ref& sink) {
  std::shared_ptr<GPS> typed = As_GPS(gps);
  if (sink.Is_Nothing()) Raise(error_number::Object_Not_Set);
  GPS_Events events;
  events.new_reading = [sink](const std::shared_ptr<GPS_Reading>& position) {
    Args args{Variant(Object_Ref(position))};
    Call_Sink(sink, "NewReading", args);
  };
  events.unlocked = [sink] {
    Args args;
    Call_Sink(sink, "Unlocked", args);
  };
  events.no_data = [sink] {
    Args args;
    Call_Sink(sink, "NoData", args);
  };
  return typed->Connect(std::move(events));
}

void Disconnect_Events(const Object_Ref& gps, GPS::Connection_Id id) {
  As_GPS(gps)->Disconnect(id);
}

Object_Ref Receiver_Window_Of(const Object_Ref& gps) { return As_GPS(gps)->Window(); }

}  // namespace morvek
