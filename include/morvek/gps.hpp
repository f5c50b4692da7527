#pragma once
// morvek::GPS ("Morvek.GPS"): a GPS receiver on a serial port, reporting NMEA $GPRMC
// fixes (or any receiver's RMC fixes, see Sentence_Rules) as events.
//
// Each GPS object owns its receiver (the port, the framing, the heartbeat, the decoding)
// and the receiver window that shows it (reachable with Receiver_Window_Of). The window
// loads at the first Enable, Disable, Show_GUI, Hide_GUI, CommPort or Settings access:
// port 1, "4800,N,8,1", normal mode, a 60-second no-data timeout, and a heartbeat every
// 15 s. Reading the position properties, Mode, Sentence_Rules and Current_Reading do not
// load it.
//
// Events (NewReading(Position), Unlocked, NoData) are raised synchronously on the thread
// that owns the object, from inside that thread's Message_Loop (a serial notification or
// a heartbeat tick); a thread that runs no loop receives none. Position is the receiver's
// live current reading, the same object every time; Current_Reading returns a copy.
//
// Port operations never report errors: a port that cannot be opened stays closed and the
// host learns of it through NoData (and the failure hook, morvek/failure_hook.hpp).
// Releasing the object closes its port, stops its heartbeat and closes its window, so a
// later GPS object can open the same port.
//
// Event connections never keep the GPS alive through a sink: Connect_Events and the sink
// form of Connect hold the sink weakly, so a sink that holds the GPS is no cycle. A host
// keeps its sink for as long as it wants the events; when it drops its last reference to
// the GPS (and to a sink that holds it), the port closes.
//
// Threads: a GPS belongs to the thread that created it (its window, port and heartbeat
// run on that thread's Message_Loop). On any other thread every member raises error 5
// (source "Morvek.GPS", text "The object belongs to another thread") and touches nothing.
// The last reference may be dropped on any thread: the owner's loop then ends the object
// (port closed, heartbeat stopped, window closed) during its next pass, or the object
// ends at once when the owner's thread has ended.
//
// Example:
//   auto gps = morvek::GPS::Create();
//   gps->Connect({.new_reading = [](auto& position) { use(position->Latitude()); }});
//   gps->Enable();
//   morvek::Message_Loop::Current().Run_For(std::chrono::seconds(30));
//
// A host object that holds its GPS connects its own handlers through the sink form:
//   struct Tracker : std::enable_shared_from_this<Tracker> {
//     std::shared_ptr<morvek::GPS> gps = morvek::GPS::Create();
//     void Start() {
//       gps->Connect(weak_from_this(), {.new_reading = {}, .unlocked = {},
//                                       .no_data = [this] { Alarm(); }});
//     }
//   };

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include "morvek/export.hpp"

#include <vector>

#include "morvek/fix.hpp"
#include "morvek/gps_reading.hpp"
#include "morvek/nmea.hpp"
#include "morvek/object.hpp"
#include "morvek/variant.hpp"

namespace morvek {

namespace detail {
class Receiver;
class Receiver_Window;
struct GPS_Relay;
}  // namespace detail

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

  // SENTENCE_RULES (morvek/gps_reading.hpp): which sentences the receiver decodes.
  // SENTENCE_RULES_COMPLETE_FIX (2): every sentence of every talker that morvek/nmea.hpp
  // decodes, gathered per epoch: one NewReading per epoch (as soon as the receiver's last
  // sentence of a cycle has come, at the latest with the next epoch's first sentence, or
  // after a second of silence) with everything the epoch said; Unlocked for an epoch that
  // reports no fix; GGA-only and GLL-only receivers give fixes; dates carried across
  // epochs (before any, this computer's UTC date).
  // SENTENCE_RULES_GPRMC (0, the default): "$GPRMC" only, a fix needs every field, checksums
  // are not verified. SENTENCE_RULES_ANY_RECEIVER (1): the RMC of any talker ("$GNRMC",
  // "$GARMC", ...); an empty course or speed completes the fix with Direction or Speed
  // unchanged; a sentence whose "*hh" checksum does not match is not decoded (it still
  // counts as data against NoData); mode "N" is a fix without lock, as status "V" is.
  // The simulator's sentence decodes under both. Other values raise 5 and keep the old
  // value. The setting stays as it is across the window's load, Mode and port changes.
  std::int16_t Sentence_Rules() const;
  void Set_Sentence_Rules(std::int32_t rules);

  // A new Morvek.GPS_Reading with the current reading's values (Id -1; under rule set 2
  // with its exact coordinates and the complete fix's fields too).
  Object_Ref Current_Reading() const;
  // The current reading as a plain value.
  Fix Current_Fix() const;
  // Under rule set 2: the satellites in view that the last epoch with a sky view reported
  // (GSV, used flags from GSA), ordered by system and id; empty otherwise. By name,
  // "Satellites" is a Morvek.Collection of objects with System, Id, Elevation, Azimuth,
  // Signal_Strength (Null when not given) and Used, keyed "<system> <id>" ("GLONASS 7").
  std::vector<Nmea_Satellite> Satellites() const;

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

  // What Enable reads instead of the serial port; "" (the default) is the serial port,
  // exactly as without this property:
  //   "tcp://HOST:PORT"     an NMEA stream from a TCP server ("tcp://localhost:10110");
  //                         when the peer goes away it connects again after a pause that
  //                         doubles from 1 s to 30 s, and NoData comes meanwhile as from a
  //                         silent port
  //   "udp://[ADDR]:PORT"   NMEA datagrams sent to PORT ("udp://:10110"; ADDR a local
  //                         address, or a multicast group to join)
  //   "gpsd://HOST[:PORT]"  gpsd's JSON reports (port 2947): each TPV report is a fix
  //                         with the fields of the complete fix (SKY's DOPs, satellites
  //                         used and in view and Satellites, GST's errors), whatever
  //                         Sentence_Rules says
  //   "PATH", "file://PATH", "-"   an NMEA log (or standard input) at the pace of its RMC
  //                         time fields; "?rate=R" R times faster, "?rate=max" at once
  // NMEA from every source goes through the same framing, rule set, epochs and events as
  // the serial port's. Writing it while the port (or a source) is open closes that and
  // opens the new one; CommPort and Settings keep their values. Text that names no source
  // raises 5 (Invalid procedure call) and changes nothing. Nothing else reports errors:
  // a source that cannot be reached stays silent (NoData), as a port that does not open.
  std::string Source() const;
  void Set_Source(const std::string& source);

  // Connects C++ handlers; returns an id for Disconnect. Several may be connected; each
  // event reaches them in connection order. The GPS owns the handlers, so a handler must
  // not hold the GPS itself (a captured shared_ptr<GPS> or Object_Ref of it keeps the
  // GPS, its port and its heartbeat alive until Disconnect): use the sink form for that.
  Connection_Id Connect(GPS_Events handlers);
  // Connects handlers that belong to `sink`, an object the host holds by shared_ptr
  // (typically the one whose members the handlers call). The GPS holds the sink weakly:
  // the handlers run only while the sink lives, the connection ends by itself when the
  // sink is destroyed, and a sink that holds the GPS does not keep it alive. An empty
  // or expired sink raises 91.
  Connection_Id Connect(std::weak_ptr<const void> sink, GPS_Events handlers);
  // Ends a connection; unknown ids are ignored.
  void Disconnect(Connection_Id id);

  // The receiver window as a by-name object (controls by form name, Visible, Caption,
  // Request_Close). Getting it does not load the window. It belongs to the GPS's thread.
  Object_Ref Window() const;

  Variant Invoke(std::string_view member, Invoke_Kind kind, Args& args) override;

  const Member_List& Describe() const override;

 private:
  // The window, once the caller is known to be on the owner's thread (else error 5).
  detail::Receiver& Owned() const;

  std::shared_ptr<detail::Receiver> receiver_;
  std::shared_ptr<detail::Receiver_Window> window_;  // shows the receiver
  std::shared_ptr<detail::GPS_Relay> relay_;         // the connections, reached weakly by events
};

// Connects a sink object: its members NewReading(Position), Unlocked and NoData are
// called by name when the events come (a sink may lack any of them). `gps` must hold a
// GPS (else Type mismatch, 13; Nothing or a Nothing sink: 91). The connection holds the
// sink weakly: it lasts while the host keeps the sink (a sink that nobody holds is gone
// at once and hears nothing) and ends when the sink is destroyed or with
// Disconnect_Events. A sink may hold the GPS: that keeps the GPS alive only as long as
// the host keeps the sink.
MORVEK_EXPORT GPS::Connection_Id Connect_Events(const Object_Ref& gps, const Object_Ref& sink);
MORVEK_EXPORT void Disconnect_Events(const Object_Ref& gps, GPS::Connection_Id id);

// The receiver window of a GPS object (Type mismatch, 13, when `gps` holds no GPS).
MORVEK_EXPORT Object_Ref Receiver_Window_Of(const Object_Ref& gps);

}  // namespace morvek
