#pragma once
// The receiver: the serial port, the framing of its text into sentences, the heartbeat
// with its simulator and no-data report, the decoding under the sentence rule set, the
// current reading and the events. It shows nothing itself: it tells a Receiver_Display
// (the monitor window's model, when there is one) what to show, and works the same with
// none, so a test of the receiver needs no window. A GPS object owns its receiver.
//
// Thread rule: a receiver belongs to the thread that created it; its port notifications
// and heartbeat ticks run on that thread's Message_Loop, and its members raise error 5
// ("The object belongs to another thread") on any other thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "morvek/gps_reading.hpp"
#include "morvek/message_loop.hpp"
#include "morvek/nmea.hpp"
#include "nmea/sentence_rules.hpp"
#include "receiver/receiver_source.hpp"
#include "receiver/serial_port.hpp"

namespace morvek::detail {

// The receiver's status as the display shows it (the lock label reads "Yes", "No", "--").
enum class Receiver_Status { Unknown, Reading, Poor_Signal, No_Data };

// The fixed sentence the heartbeat decodes in simulator mode. Its checksum is wrong on
// purpose (as the receivers' test sentence has always carried it); every rule set
// decodes it.
inline constexpr std::string_view Simulator_Sentence = Simulator_Rmc_Sentence;

// Receive buffer bound: when more characters arrive without a line end, the oldest are
// dropped.
inline constexpr std::size_t Input_Buffer_Limit = 4096;

// What the receiver tells its display. A display may raise (a text form that fails):
// the receiver then stops as a failing decoding does.
class Receiver_Display {
 public:
  virtual ~Receiver_Display() = default;
  virtual void Show_Reading(const GPS_Reading& reading) = 0;  // status "reading"
  virtual void Show_Poor_Signal() = 0;
  virtual void Show_No_Data() = 0;
  virtual void Show_Port_State(std::int16_t port, bool open) = 0;
  virtual void Show_Sentence(std::string_view sentence) = 0;  // each framed sentence
};

class Receiver : public std::enable_shared_from_this<Receiver> {
 public:
  static constexpr std::int32_t Heartbeat_Interval_Ms = 15000;
  // Under rule set 2, an open epoch completes after this long without a sentence.
  static constexpr std::int32_t Quiet_Epoch_Ms = 1000;

  struct Events {
    std::function<void(const std::shared_ptr<GPS_Reading>&)> new_reading;
    std::function<void()> unlocked;
    std::function<void()> no_data;
  };

  // Use Create(): the port's notifications and the timers refer back to the receiver.
  Receiver();
  ~Receiver();
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  static std::shared_ptr<Receiver> Create();

  // The display it tells (not owned; nullptr for none). The display clears it before it
  // goes.
  void Set_Display(Receiver_Display* display) noexcept { display_ = display; }
  // Raised synchronously from inside Parse_Sentence, a heartbeat tick or the end of a
  // quiet epoch.
  void Set_Events(Events events) { events_ = std::move(events); }

  // The loop of the thread the receiver belongs to.
  const Loop_Handle& Owner() const noexcept { return owner_; }
  // Raises error 5 ("The object belongs to another thread") unless called on that thread.
  void Check_Thread() const;

  // Starts the receiver once (port 1, "4800,N,8,1", normal mode, a 60-second no-data
  // timeout, the display shows the reading and the port, the heartbeat runs); later calls
  // do nothing.
  void Ensure_Loaded();
  bool Loaded() const noexcept { return loaded_; }
  // Ends the receiver for good: closes the port and stops its timers. On another thread
  // than the owner's it leaves the timers' removal to the owner's loop.
  void Close() noexcept;

  // --- Port (each starts the receiver first) ---
  std::int16_t CommPort();
  void Set_CommPort(std::int16_t port);  // refused values keep the old port; no error
  std::string Settings();
  void Set_Settings(const std::string& settings);  // malformed text keeps the old; no error
  void Enable();   // opens the port (or the source) if closed; failures leave it closed silently
  void Disable();  // closes the port (or the source) if open
  // The serial port is open, or the source is (also while a TCP source reconnects).
  bool Port_Open() const noexcept { return source_ ? source_->Is_Open() : port_.Port_Open(); }
  std::int16_t Port_Number() const noexcept { return port_.Comm_Port(); }

  // --- Source: what the receiver reads instead of its serial port (source_address.hpp) ---
  // "" (the default) is the serial port. Setting another text closes what was open and
  // opens the new source when the port or a source was open; the port's number and
  // settings stay as they are. Text that names no source raises 5 and changes nothing.
  // The same framing, decoding, epochs and events apply to every source's NMEA; gpsd's
  // reports give the complete fix whatever the rule set.
  const std::string& Source() const noexcept { return source_text_; }
  void Set_Source(const std::string& text);

  // --- State (none of these starts the receiver) ---
  std::int16_t Mode() const noexcept { return mode_; }
  void Set_Mode(std::int16_t mode) noexcept { mode_ = mode; }
  std::int16_t No_Data_Timeout() const noexcept { return no_data_timeout_; }
  // The sentence rule set (0, 1 or 2, see nmea/sentence_rules.hpp). It belongs to the
  // owner: the start, Mode and the port leave it as it is. Other values raise 5.
  std::int16_t Sentence_Rules() const noexcept { return sentence_rules_; }
  void Set_Sentence_Rules(std::int32_t rules);
  // What the display was last told to show.
  Receiver_Status Status() const noexcept { return status_; }
  double Last_Data_Time() const noexcept { return last_data_time_; }
  const std::string& Input_Buffer() const noexcept { return input_buffer_; }
  // The current reading, created on first use.
  const std::shared_ptr<GPS_Reading>& Reading();
  // Under rule set 2: the satellites in view of the last completed epoch that had a
  // sky view, ordered by system and id (empty otherwise).
  const std::vector<Nmea_Satellite>& Satellites() const noexcept { return satellites_; }

  // --- Receiver work (normally driven by the port and the heartbeat) ---
  // Decodes one sentence; never throws.
  void Parse_Sentence(std::string_view sentence);
  // Appends received text to the buffer and frames every complete line in order.
  void Receive_Text(std::string_view text);
  // One line of gpsd's JSON protocol: shown as the last sentence, counted as data, and a
  // TPV report (with the last SKY's and GST's values) delivered as a complete fix.
  void Receive_Gpsd_Report(std::string_view line);
  // One heartbeat tick: the simulator sentence, or the no-data check.
  void Heartbeat_Tick();

 private:
  void On_Port_Notification();
  void Frame_Lines();
  void Take_Line(std::string_view line);
  // `where` names the member for the failure hook.
  void Reconfigure(const std::function<void()>& change, std::string_view where);
  void Decode_Rmc(const Rmc_Sentence& rmc, const Rmc_Rules& rules);
  void Decode_Complete_Fix(std::string_view sentence);
  // Stores, shows and raises an epoch's fix; false when it said nothing of a fix.
  bool Deliver_Epoch(const Nmea_Epochs::Epoch& epoch, const Nmea_Epochs& epochs);
  bool Deliver_Fix(const Fix& fix);
  void Deliver_Gpsd_Epoch();
  void End_Gpsd_Epoch_Before_Next();
  // Any sentence or report that is no fix shows that the receiver is alive.
  void Alive_Without_Fix();
  std::shared_ptr<Receiver_Source> Make_Source(const Source_Address& address);
  void Open_Input();
  void Close_Input() noexcept;
  void Arm_Quiet_Timer();
  void Quiet_Tick();
  // The status changes: each tells the display, then records the status.
  void Show_Reading();
  void Show_Poor_Signal();
  void Show_No_Data();
  void Show_Port_State();
  void Raise_New_Reading();
  void Raise_Unlocked();
  void Raise_No_Data();

  Loop_Handle owner_;  // the creating thread's loop
  Serial_Port port_;
  Receiver_Display* display_ = nullptr;
  Events events_;
  bool loaded_ = false;
  bool closed_ = false;
  bool framing_ = false;  // a notification is framing lines (host handlers may nest)
  Message_Loop::Timer_Id heartbeat_ = 0;    // on owner_
  Message_Loop::Timer_Id quiet_timer_ = 0;  // on owner_

  std::shared_ptr<GPS_Reading> reading_;
  std::int16_t mode_ = 0;
  std::int16_t no_data_timeout_ = 0;
  std::string input_buffer_;
  double last_data_time_ = 0;
  std::int16_t sentence_rules_ = 0;
  std::unique_ptr<Nmea_Epochs> epochs_;  // rule set 2's open epoch, made at first use
  double last_sentence_time_ = 0;        // of rule set 2's last sentence (the loop's clock)
  std::vector<Nmea_Satellite> satellites_;
  Receiver_Status status_ = Receiver_Status::Unknown;

  std::string source_text_;                  // GPS.Source ("" the serial port)
  std::shared_ptr<Receiver_Source> source_;  // made from it
  // gpsd's epoch: the TPV held until its SKY and GST have come, the last SKY's and GST's
  // values, the kind of report merged last, and the kind learnt to end a cycle.
  std::optional<Fix> gpsd_held_;
  std::optional<double> gpsd_delivered_gmt_;  // of the epoch delivered last
  Fix_Extras gpsd_sky_, gpsd_errors_;
  int gpsd_last_kind_ = 0, gpsd_end_kind_ = 0;  // Gpsd_Report::Kind + 1; 0 none
};

}  // namespace morvek::detail
