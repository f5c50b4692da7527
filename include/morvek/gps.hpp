#pragma once
// morvek::GPS ("Morvek.GPS"): a GPS receiver on a serial port, reporting NMEA $GPRMC
// fixes as events.
//
// Each GPS object owns one receiver window (reachable with Receiver_Window_Of). The window
// loads at the first Enable, Disable, Show_GUI, Hide_GUI, CommPort or Settings access:
// port 1, "4800,N,8,1", normal mode, a 60-second no-data timeout, and a heartbeat every
// 15 s. Reading the position properties, Mode and Current_Reading do not load it.
//
// Events (NewReading(Position), Unlocked, NoData) are raised synchronously on the thread
// that owns the object, from inside that thread's Message_Loop (a serial notification or
// a heartbeat tick); a thread that runs no loop receives none. Position is the receiver's
// live current reading, the same object every time; Current_Reading returns a copy.
//
// Port operations never report errors: a port that cannot be opened stays closed and the
// host learns of it through NoData. Releasing the object closes its port, stops its
// heartbeat and closes its window, so a later GPS object can open the same port.
//
// Example:
//   auto gps = morvek::GPS::Create();
//   gps->Connect({.new_reading = [](auto& position) { use(position->Latitude()); }});
//   gps->Enable();
//   morvek::Message_Loop::Current().Run_For(std::chrono::seconds(30));

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include "morvek/export.hpp"

#include "morvek/gps_reading.hpp"
#include "morvek/object.hpp"
#include "morvek/variant.hpp"

namespace morvek {

namespace detail {
class Receiver_Window;
}

enum GPS_MODE : std::int32_t { GPS_MODE_NORMAL = 0, GPS_MODE_SIMULATOR = 1 };

// C++ handlers for the GPS events; any may be left empty.
struct MORVEK_EXPORT GPS_Events {
  // Position: the live current reading (the next sentence updates the same object).
  std::function<void(const std::shared_ptr<GPS_Reading>& position)> new_reading;
  std::function<void()> unlocked;  // an RMC sentence without a valid fix
  std::function<void()> no_data;   // silence longer than the no-data timeout (60 s)
};

class MORVEK_EXPORT GPS : public Object {
 public:
  using Connection_Id = std::uint64_t;

  // Use Create() (or Create_Object("Morvek.GPS")): GPS objects are shared objects.
  GPS();
  ~GPS() override;
  static std::shared_ptr<GPS> Create();

  // The current reading's fields (degrees, knots, degrees from true north, UTC serial).
  float Latitude() const;
  float Longitude() const;
  double GMT() const;
  float Direction() const;
  float Speed() const;
  bool Locked() const;

  // GPS_MODE; any 16-bit value is stored, only GPS_MODE_SIMULATOR selects the simulator.
  // Values outside -32768..32767 raise Overflow (6) and change nothing. The window's load
  // sets the mode to GPS_MODE_NORMAL, so a mode written before it does not survive.
  std::int32_t Mode() const;
  void Set_Mode(std::int32_t mode);

  // A new Morvek.GPS_Reading with the current reading's six values (Id -1).
  Object_Ref Current_Reading() const;

  void Enable();    // opens the port if it is closed
  void Disable();   // closes the port if it is open
  void Show_GUI();  // shows the monitor window "GPS Monitor"
  void Hide_GUI();
  // Line settings "baud,parity,data,stop"; malformed text keeps the old settings.
  std::string Settings() const;
  void Set_Settings(const std::string& settings);
  // Port number 1..16 (see Serial_Ports); other numbers keep the old port. Writing it
  // while the port is open reopens the port on the new number.
  std::int16_t CommPort() const;
  void Set_CommPort(std::int16_t port);

  // Connects C++ handlers; returns an id for Disconnect. Several may be connected; each
  // event reaches them in connection order.
  Connection_Id Connect(GPS_Events handlers);
  void Disconnect(Connection_Id id) noexcept;

  // The receiver window as a by-name object (controls by form name, Visible, Caption,
  // Request_Close). Getting it does not load the window.
  Object_Ref Window() const;

  Variant Invoke(std::string_view member, Invoke_Kind kind, Args& args) override;

 private:
  void Relay_New_Reading(const std::shared_ptr<GPS_Reading>& position);
  void Relay(std::function<void()> GPS_Events::*event);

  std::shared_ptr<detail::Receiver_Window> window_;
  std::map<Connection_Id, GPS_Events> handlers_;
  Connection_Id next_connection_ = 1;
};

// Connects a sink object: its members NewReading(Position), Unlocked and NoData are
// called by name when the events come (a sink may lack any of them). `gps` must hold a
// GPS (else Type mismatch, 13). The connection holds the sink until Disconnect_Events.
MORVEK_EXPORT GPS::Connection_Id Connect_Events(const Object_Ref& gps, const Object_Ref& sink);
MORVEK_EXPORT void Disconnect_Events(const Object_Ref& gps, GPS::Connection_Id id);

// The receiver window of a GPS object (Type mismatch, 13, when `gps` holds no GPS).
MORVEK_EXPORT Object_Ref Receiver_Window_Of(const Object_Ref& gps);

}  // namespace morvek
