// The GPS class: forwards to its receiver window and relays the window's events.

#include "morvek/gps.hpp"

#include <map>

#include "common/class_registration.hpp"
#include "common/member_table.hpp"
#include "loop/thread_owned.hpp"
#include "morvek/error.hpp"
#include "readings/sentence_rules_argument.hpp"
#include "receiver/receiver_window.hpp"
#include "receiver/satellite_object.hpp"

namespace morvek {

namespace detail {

// The GPS's connections. The window's event callbacks hold them weakly, so an event never
// reaches a GPS that is gone, whichever thread released it.
struct GPS_Relay {
  // has_sink is needed beside the weak pointer because an empty weak pointer and one whose sink
  // has died both lock to null: the first connection must keep being called, the second must be
  // dropped.
  struct Connection {
    bool has_sink = false;
    std::weak_ptr<const void> sink;  // the handlers run only while it lives
    GPS_Events handlers;
  };
  std::weak_ptr<Object> gps;  // the GPS, once it is known to be a shared object
  // Tells a GPS that has gone from one that no shared pointer ever owned, since `gps` locks to
  // null in both cases.
  bool shared = false;
  // Ordered by id, and ids only grow, so walking the map gives connection order.
  std::map<GPS::Connection_Id, Connection> connections;
  GPS::Connection_Id next_id = 1;
};

}  // namespace detail

namespace {

// Nothing refers to this object by name; it is here for what its constructor does during static
// initialization.
const detail::Class_Registration<GPS> registration("Morvek.GPS");

// Calls `call(handlers)` for every live connection, in connection order.
template <class Call>
void Raise_Event(const std::weak_ptr<detail::GPS_Relay>& weak_relay, const Call& call) {
  // The lock holds the relay for the whole pass, so a handler that releases the GPS cannot free
  // the map that is still to be pruned below.
  std::shared_ptr<detail::GPS_Relay> relay = weak_relay.lock();
  if (!relay) return;
  // Handlers may release the GPS or change the connections while they run. A shared GPS
  // whose last reference is gone (its end waits for its loop) raises nothing more.
  std::shared_ptr<Object> keep_alive = relay->gps.lock();
  if (relay->shared && !keep_alive) return;
  // The pass walks a copy, because a handler that connects or disconnects would otherwise change
  // the map under the iteration. A connection added during the pass therefore waits for the next
  // event, and one removed during it is still called if its turn had not come.
  auto connections = relay->connections;
  bool sink_gone = false;
  for (auto& [id, connection] : connections) {
    // Locked rather than tested with expired(), so that the sink stays alive until its handler
    // returns.
    std::shared_ptr<const void> sink = connection.sink.lock();
    if (connection.has_sink && !sink) {
      sink_gone = true;
      continue;
    }
    // An exception from a handler ends the pass: later connections miss this event, and dead sinks
    // stay in the map until a later pass reaches the pruning.
    call(connection.handlers);
  }
  // Pruning works on the live map, not the copy, and tests each entry again, so connections made
  // by handlers during the pass are kept.
  if (sink_gone)
    std::erase_if(relay->connections, [](const auto& entry) {
      return entry.second.has_sink && entry.second.sink.expired();
    });
}

// The window's callback for an event without arguments.
std::function<void()> Relay_Of(std::weak_ptr<detail::GPS_Relay> relay,
                               std::function<void()> GPS_Events::*event) {
  return [relay = std::move(relay), event] {
    Raise_Event(relay, [event](const GPS_Events& e) {
      if (e.*event) (e.*event)();
    });
  };
}

}  // namespace

// Wires the callbacks to the relay instead of to `this`. The relay's `gps` cannot be filled here,
// because weak_from_this() is still empty while the constructor runs; Connect does it later.
GPS::GPS()
    : receiver_(detail::Receiver::Create()),
      window_(detail::Receiver_Window::Create(receiver_)),
      relay_(std::make_shared<detail::GPS_Relay>()) {
  std::weak_ptr<detail::GPS_Relay> relay = relay_;
  detail::Receiver_Window::Events events;
  events.new_reading = [relay](const std::shared_ptr<GPS_Reading>& position) {
    Raise_Event(relay, [&](const GPS_Events& e) {
      if (e.new_reading) e.new_reading(position);
    });
  };
  events.unlocked = Relay_Of(relay, &GPS_Events::unlocked);
  events.no_data = Relay_Of(relay, &GPS_Events::no_data);
  receiver_->Set_Events(std::move(events));
}

// Closes the window on its owner's thread. The posted task holds the window itself and not `this`,
// because this object is gone by the time another thread's loop runs the task.
GPS::~GPS() {
  // Create's deleter brings this to the owner's thread while the owner's loop exists.
  const Loop_Handle& owner = window_->Owner();
  if (owner.Is_Current()) {
    window_->Close();
    return;
  }
  // Elsewhere the owner's loop closes the window. A loop that has ended refuses, and the
  // window closes when its last reference goes.
  owner.Post([window = window_] { window->Close(); });
}

std::shared_ptr<GPS> GPS::Create() { return detail::Make_Thread_Owned<GPS>(); }

// Every use of the receiver through here passes its thread check first. Methods that work only on
// the window or the relay call this for the check alone and ignore the result.
detail::Receiver& GPS::Owned() const {
  receiver_->Check_Thread();
  return *receiver_;
}

// Each getter fetches the current reading anew, so values read across turns of the loop may belong
// to different fixes. Current_Reading and Current_Fix take all values in one call.
float GPS::Latitude() const { return Owned().Reading()->Latitude(); }
float GPS::Longitude() const { return Owned().Reading()->Longitude(); }
double GPS::GMT() const { return Owned().Reading()->GMT(); }
float GPS::Direction() const { return Owned().Reading()->Direction(); }
float GPS::Speed() const { return Owned().Reading()->Speed(); }
bool GPS::Locked() const { return Owned().Reading()->Locked(); }

std::int32_t GPS::Mode() const { return Owned().Mode(); }

void GPS::Set_Mode(std::int32_t mode) {
  detail::Receiver& receiver = Owned();
  // Checked before the cast, which would otherwise wrap: 40000 would arrive as -25536. A refused
  // value leaves the mode as it was.
  if (mode < INT16_MIN || mode > INT16_MAX) Raise(error_number::Overflow);
  receiver.Set_Mode(static_cast<std::int16_t>(mode));
}

std::int16_t GPS::Sentence_Rules() const { return receiver_->Sentence_Rules(); }
void GPS::Set_Sentence_Rules(std::int32_t rules) { receiver_->Set_Sentence_Rules(rules); }

Object_Ref GPS::Current_Reading() const {
  detail::Receiver& receiver = Owned();
  Object_Ref copy = Create_Object("Morvek.GPS_Reading");
  Variant destination(copy);
  // The caller receives `copy`, not `destination`, so this relies on Copy_To writing into the
  // object that the variant refers to.
  receiver.Reading()->Copy_To(destination);
  return copy;
}

Fix GPS::Current_Fix() const { return Owned().Reading()->As_Fix(); }

std::vector<Nmea_Satellite> GPS::Satellites() const { return Owned().Satellites(); }

void GPS::Enable() { Owned().Enable(); }
void GPS::Disable() { Owned().Disable(); }
void GPS::Show_GUI() {
  Owned();
  window_->Show_GUI();
}
void GPS::Hide_GUI() {
  Owned();
  window_->Hide_GUI();
}
std::string GPS::Source() const { return Owned().Source(); }
void GPS::Set_Source(const std::string& source) { Owned().Set_Source(source); }
std::string GPS::Settings() const { return Owned().Settings(); }
void GPS::Set_Settings(const std::string& settings) { Owned().Set_Settings(settings); }
std::int16_t GPS::CommPort() const { return Owned().CommPort(); }
void GPS::Set_CommPort(std::int16_t port) { Owned().Set_CommPort(port); }

// The returned reference shares ownership, so the window object can outlive the GPS, though the
// destructor still has it closed.
Object_Ref GPS::Window() const {
  Owned();
  return Object_Ref(window_);
}

GPS::Connection_Id GPS::Connect(GPS_Events handlers) {
  Owned();
  // Done at the first connection that finds the GPS owned by a shared pointer. For a GPS owned
  // otherwise `shared` stays false, and Raise_Event then skips its check for a lost last
  // reference.
  if (!relay_->shared) {
    relay_->gps = weak_from_this();
    relay_->shared = !relay_->gps.expired();
  }
  Connection_Id id = relay_->next_id++;
  relay_->connections.emplace(id, detail::GPS_Relay::Connection{false, {}, std::move(handlers)});
  return id;
}

// Adds a plain connection, then ties it to the sink. The sink is checked first, so a refused call
// leaves no connection behind.
GPS::Connection_Id GPS::Connect(std::weak_ptr<const void> sink, GPS_Events handlers) {
  Owned();
  if (sink.expired()) Raise(error_number::Object_Not_Set);  // no sink, or one already gone
  Connection_Id id = Connect(std::move(handlers));
  detail::GPS_Relay::Connection& connection = relay_->connections.at(id);
  connection.has_sink = true;
  connection.sink = std::move(sink);
  return id;
}

void GPS::Disconnect(Connection_Id id) {
  Owned();
  // An id that is unknown or already removed erases nothing and is no error.
  relay_->connections.erase(id);
}

namespace {

// Built once, on first use, and shared by all GPS objects; each entry therefore takes the object
// as an argument and captures nothing.
const detail::Member_Table<GPS>& Members() {
  static const auto table = [] {
    detail::Member_Table<GPS> t;
    t.Property("Latitude", &GPS::Latitude, "The current reading's latitude, decimal degrees");
    t.Property("Longitude", &GPS::Longitude, "The current reading's longitude, decimal degrees");
    // Wrapped in Date_Value because GPS::GMT returns a bare double, which would not show a by-name
    // caller that it is a date.
    t.Property(
        "GMT", [](const GPS& g) { return Date_Value{g.GMT()}; },
        "The current reading's fix time in UTC, days since 1899-12-30");
    t.Property("Direction", &GPS::Direction,
               "The current reading's course, degrees clockwise from true north");
    t.Property("Speed", &GPS::Speed, "The current reading's speed in knots, as received");
    t.Property("Locked", &GPS::Locked, "True when the current reading is a valid fix");
    t.Property(
        "Mode", &GPS::Mode,
        // Narrowed to 16 bits: Overflow (6) outside the range, nothing changed.
        [](GPS& g, std::int16_t mode) { g.Set_Mode(mode); },
        "0 GPS_MODE_NORMAL (the serial port), 1 GPS_MODE_SIMULATOR; any 16-bit value is "
        "kept (6 outside -32768..32767)");
    // The setter takes the raw Variant so that Sentence_Rules_Argument sees the value before any
    // narrowing: 2.5 rounds to the even 2 and is accepted, while 2.6 fails the range test with
    // error 5.
    t.Property(
        "Sentence_Rules", &GPS::Sentence_Rules,
        [](GPS& g, const Variant& rules) {
          g.Set_Sentence_Rules(detail::Sentence_Rules_Argument(rules));
        },
        "0 SENTENCE_RULES_GPRMC ($GPRMC only), 1 SENTENCE_RULES_ANY_RECEIVER (any talker's "
        "RMC, checksums checked), 2 SENTENCE_RULES_COMPLETE_FIX (every sentence of an "
        "epoch in one fix); 5 for others, the old value kept");
    t.Method("Current_Reading", &GPS::Current_Reading,
             "A new GPS_Reading with the current reading's values (Id -1), the complete "
             "fix's too");
    t.Property(
        "Satellites",
        [](const GPS& g) { return Object_Ref(detail::Satellite_Collection(g.Satellites())); },
        "Under rule set 2, a Collection of the satellites in view keyed \"<system> <id>\", "
        "each with System, Id, Elevation, Azimuth, Signal_Strength (Null when not given) "
        "and Used");
    t.Method("Enable", &GPS::Enable,
             "Opens the port; never fails (a port that cannot open stays closed)");
    t.Method("Disable", &GPS::Disable, "Closes the port");
    t.Method("Show_GUI", &GPS::Show_GUI,
             "Shows the \"GPS Monitor\" window (where a display exists)");
    t.Method("Hide_GUI", &GPS::Hide_GUI, "Hides the monitor window");
    t.Property("Settings", &GPS::Settings, &GPS::Set_Settings,
               "Line settings \"baud,parity,data,stop\", e.g. \"4800,N,8,1\"; malformed "
               "text keeps the old settings");
    t.Property("CommPort", &GPS::CommPort, &GPS::Set_CommPort,
               "Serial port number 1 to 16 (see Serial_Ports); other numbers keep the old "
               "port");
    t.Property("Source", &GPS::Source, &GPS::Set_Source,
               "What Enable reads instead of the serial port: \"tcp://HOST:PORT\", "
               "\"udp://[ADDR]:PORT\", \"gpsd://HOST[:PORT]\", a log file or \"-\" (at its "
               "pace; \"?rate=R\", \"?rate=max\"); \"\" the serial port; 5 for other text");
    // These event names must agree with the strings Connect_Events passes to a sink, since nothing
    // else ties the description to the calls.
    t.Event("NewReading", {{"Position", "GPS_Reading"}},
            "A valid fix arrived; Position is the live current reading");
    t.Event("Unlocked", {}, "A sentence without a valid fix arrived");
    t.Event("NoData", {}, "The receiver has been silent past the no-data timeout (60 s)");
    return t;
  }();
  return table;
}

}  // namespace

Variant GPS::Invoke(std::string_view member, Invoke_Kind kind, Args& args) {
  // Checked ahead of the lookup, so it also covers members that make no check of their own, such
  // as Sentence_Rules.
  Owned();
  return Members().Invoke(*this, member, kind, args);
}

// Needs no thread check: it reads only the shared table and nothing of this object.
const Member_List& GPS::Describe() const { return Members().Describe(); }

namespace {

std::shared_ptr<GPS> As_GPS(const Object_Ref& gps) {
  std::shared_ptr<GPS> typed = gps.As<GPS>();
  // As gives null both for an empty reference and for an object of another class, so the error
  // number is chosen afterwards.
  if (!typed) Raise(gps.Is_Nothing() ? error_number::Object_Not_Set : error_number::Type_Mismatch);
  return typed;
}

// Calls a sink member by name; a sink need not have every event member.
void Call_Sink(const Object_Ref& sink, std::string_view member, Args& args) {
  try {
    sink.Call(member, args);
  } catch (const Error& e) {
    // The error's number is the only test. Any other error travels on through Raise_Event and ends
    // that pass.
    if (e.Number() != error_number::Member_Not_Found) throw;
  }
}

}  // namespace

// Adapts a sink called by member name to the typed GPS_Events, so both kinds of connection share
// one relay and one order of calls. The GPS is checked before the sink, so its error wins when
// both are bad.
GPS::Connection_Id Connect_Events(const Object_Ref& gps, const Object_Ref& sink) {
  std::shared_ptr<GPS> typed = As_GPS(gps);
  if (sink.Is_Nothing()) Raise(error_number::Object_Not_Set);
  // Held weakly: the host keeps its sink, and a sink that holds the GPS is no cycle.
  std::weak_ptr<Object> weak_sink = sink.Shared();
  // Copied into each of the three handlers below, so it must capture the sink weakly; a strong
  // reference would keep the sink alive for as long as the connection exists.
  auto call = [weak_sink](std::string_view member, Args& args) {
    if (std::shared_ptr<Object> alive = weak_sink.lock())
      Call_Sink(Object_Ref(alive), member, args);
  };
  GPS_Events events;
  events.new_reading = [call](const std::shared_ptr<GPS_Reading>& position) {
    // Wraps the same reading object, not a copy, so a sink that keeps Position sees later changes
    // made to it.
    Args args{Variant(Object_Ref(position))};
    call("NewReading", args);
  };
  events.unlocked = [call] {
    Args args;
    call("Unlocked", args);
  };
  events.no_data = [call] {
    Args args;
    call("NoData", args);
  };
  // The sink is also given as the connection's own, which lets Raise_Event remove the entry once
  // the sink dies; the lock inside `call` alone would only skip it.
  return typed->Connect(sink.Shared(), std::move(events));
}

void Disconnect_Events(const Object_Ref& gps, GPS::Connection_Id id) {
  As_GPS(gps)->Disconnect(id);
}

Object_Ref Receiver_Window_Of(const Object_Ref& gps) { return As_GPS(gps)->Window(); }

}  // namespace morvek
