// The receiver's input side: framing the serial text into sentences, decoding them into
// the current reading under the receiver's rule set, and the heartbeat with
// its simulator and no-data report.

#include <chrono>

#include "loop/loop_clock.hpp"
#include "morvek/error.hpp"
#include "morvek/failure_hook.hpp"
#include "morvek/nmea.hpp"
#include "nmea/nmea_sentence.hpp"
#include "nmea/rmc_sentence.hpp"
#include "nmea/sentence_rules.hpp"
#include "receiver/receiver.hpp"

namespace morvek::detail {

void Receiver::On_Port_Notification() {
  // The host's handlers may release the GPS object (and so this receiver) meanwhile.
  std::shared_ptr<Receiver> keep_alive = weak_from_this().lock();
  bool was_open = port_.Port_Open();
  // Reading an open port never fails: a vanished device closes it quietly.
  std::string text = was_open ? port_.Input() : std::string();
  Receive_Text(text);
  // A vanished device closed the port: the buttons follow the real state.
  if (!closed_ && was_open && !port_.Port_Open()) Show_Port_State();
}

void Receiver::Receive_Text(std::string_view text) {
  if (closed_) return;
  input_buffer_.append(text);
  // A host handler that runs the message loop may bring a nested notification; the outer
  // framing picks up what it appended.
  if (framing_) return;
  std::shared_ptr<Receiver> keep_alive = weak_from_this().lock();
  framing_ = true;
  Frame_Lines();
  framing_ = false;
}

void Receiver::Frame_Lines() {
  std::size_t start = 0;
  while (!closed_) {
    std::size_t end = input_buffer_.find('\n', start);
    if (end == std::string::npos) break;
    std::string line = input_buffer_.substr(start, end - start);
    start = end + 1;
    Take_Line(line);
  }
  if (closed_) return;
  input_buffer_.erase(0, start);
  // Without a line end in sight only the newest characters are worth keeping.
  if (input_buffer_.size() > Input_Buffer_Limit)
    input_buffer_.erase(0, input_buffer_.size() - Input_Buffer_Limit);
}

void Receiver::Take_Line(std::string_view line) {
  // Lines end at LF; any CRs before it belong to the line end (CR LF, CR CR LF).
  while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::size_t dollar = line.find('$');
  if (dollar == std::string_view::npos) return;  // not a sentence: no trace, not data
  std::string_view sentence = line.substr(dollar);
  // Every framed sentence is shown (it replaces what the user may have typed into the box).
  if (display_) display_->Show_Sentence(sentence);
  Parse_Sentence(sentence);
}

void Receiver::Set_Sentence_Rules(std::int32_t rules) {
  if (!Is_Sentence_Rules(rules)) Raise(error_number::Invalid_Procedure_Call);
  if (rules != sentence_rules_) epochs_.reset();  // a new rule set starts afresh
  sentence_rules_ = static_cast<std::int16_t>(rules);
}

// Rule set 2: every sentence goes into the epoch of its time of day; a completed epoch
// shows and raises its fix (or that there is none). The simulator's fixed sentence is an
// epoch of its own (its time never moves on, and its checksum is wrong on purpose).
void Receiver::Decode_Complete_Fix(std::string_view sentence) {
  const bool simulated = sentence == Simulator_Rmc_Sentence;
  Nmea_Update update;
  const Nmea_Kind kind =
      Decode_Nmea_Sentence(simulated ? Without_Checksum_Suffix(sentence) : sentence, update);
  if (kind == Nmea_Kind::None && Has_Checksum_Suffix(sentence) && !simulated &&
      !Checksum_Matches(sentence))
    return;  // a damaged sentence: data, but no sign of anything
  bool told = false;
  if (kind != Nmea_Kind::None) {
    if (simulated) {
      Nmea_Epochs once;
      once.Add(update);
      if (once.Finish()) told = Deliver_Epoch(once.Completed(0), once);
    } else {
      if (!epochs_) {
        epochs_ = std::make_unique<Nmea_Epochs>();
        // Until the receiver states a date, its fixes are dated by this computer's clock.
        const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
        const std::chrono::year_month_day date{today};
        epochs_->Set_Fallback_Date(static_cast<int>(date.year()),
                                   static_cast<int>(static_cast<unsigned>(date.month())),
                                   static_cast<int>(static_cast<unsigned>(date.day())));
      }
      const int completed = epochs_->Add(update);
      for (int i = 0; i < completed; ++i) {
        // A handler may change the rule set (and so end the epochs) meanwhile.
        if (!epochs_) break;
        const Nmea_Epochs::Epoch epoch = epochs_->Completed(i);
        told = Deliver_Epoch(epoch, *epochs_) || told;
      }
      last_sentence_time_ = Message_Loop::Current().Now();
      Arm_Quiet_Timer();
    }
  }
  // Any other sentence shows that the receiver is alive.
  if (!told) Alive_Without_Fix();
}

// A receiver that falls silent after a cycle (the end of its output, a pause) has its last
// epoch completed after a second without sentences, rather than never.
void Receiver::Arm_Quiet_Timer() {
  if (quiet_timer_ != 0 || closed_) return;
  std::weak_ptr<Receiver> self = weak_from_this();
  quiet_timer_ =
      Message_Loop::Current().Add_Timer(std::chrono::milliseconds(Quiet_Epoch_Ms), [self] {
        if (auto receiver = self.lock()) receiver->Quiet_Tick();
      });
}

void Receiver::Quiet_Tick() {
  std::shared_ptr<Receiver> keep_alive = weak_from_this().lock();
  if (quiet_timer_ != 0) Message_Loop::Current().Remove_Timer(quiet_timer_);
  quiet_timer_ = 0;
  if (closed_ || (!epochs_ && !gpsd_held_)) return;
  try {
    const double quiet_days = Message_Loop::Current().Now() - last_sentence_time_;
    if (quiet_days * 86400000.0 < Quiet_Epoch_Ms - 1) {
      Arm_Quiet_Timer();  // a sentence came meanwhile: wait for a second after it
      return;
    }
    if (gpsd_held_) Deliver_Gpsd_Epoch();
    if (epochs_ && epochs_->Finish()) {
      const Nmea_Epochs::Epoch epoch = epochs_->Completed(0);
      Deliver_Epoch(epoch, *epochs_);
    }
  } catch (...) {
    Report_Failure(std::current_exception(), "GPS.Parse_Sentence");
  }
}

bool Receiver::Deliver_Epoch(const Nmea_Epochs::Epoch& epoch, const Nmea_Epochs& epochs) {
  satellites_.assign(epochs.Satellite_Count(), Nmea_Satellite{});
  for (std::size_t i = 0; i < epochs.Satellite_Count(); ++i) satellites_[i] = epochs.Satellite(i);
  return Deliver_Fix(epoch.fix);
}

bool Receiver::Deliver_Fix(const Fix& fix) {
  GPS_Reading& reading = *Reading();
  if (fix.locked.value_or(false) && fix.Has_Position()) {
    reading.Set_Locked(true);
    if (fix.gmt) reading.Set_GMT(*fix.gmt);
    reading.Set_Exact_Latitude(*fix.latitude);
    reading.Set_Exact_Longitude(*fix.longitude);
    // An epoch without speed or course keeps the values before, as rule set 1 does.
    if (fix.speed) reading.Set_Speed(*fix.speed);
    if (fix.direction) reading.Set_Direction(*fix.direction);
    reading.Set_Extras(fix.extras);
    Show_Reading();
    Raise_New_Reading();
    return true;
  }
  if (fix.locked && !*fix.locked) {
    reading.Set_Locked(false);
    if (fix.gmt) reading.Set_GMT(*fix.gmt);
    reading.Set_Extras(fix.extras);
    Show_Poor_Signal();
    Raise_Unlocked();
    return true;
  }
  return false;
}

void Receiver::Alive_Without_Fix() {
  if (status_ == Receiver_Status::No_Data) {
    Show_Poor_Signal();
    Raise_Unlocked();
  }
}

void Receiver::Parse_Sentence(std::string_view sentence) {
  std::shared_ptr<Receiver> keep_alive = weak_from_this().lock();
  // Any failure ends the decoding silently; what was stored stays stored.
  try {
    last_data_time_ = Message_Loop::Current().Now();
    if (sentence_rules_ == SENTENCE_RULES_COMPLETE_FIX) {
      Decode_Complete_Fix(sentence);
      return;
    }
    const Rmc_Rules rules(sentence_rules_);
    if (!rules.Accepts(Nmea_Identifier(sentence))) {
      if (rules.Refuses(sentence)) return;
      // Any other sentence shows that the receiver is alive.
      if (status_ == Receiver_Status::No_Data) {
        Show_Poor_Signal();
        Raise_Unlocked();
      }
      return;
    }
    const Rmc_Sentence rmc = Parse_Rmc(sentence, rules.Suffix());
    if (rules.Refuses(rmc, sentence)) return;
    Decode_Rmc(rmc, rules);
  } catch (...) {
    Report_Failure(std::current_exception(), "GPS.Parse_Sentence");
  }
}

// Stores field by field, in the order that decides what a failing sentence leaves behind.
void Receiver::Decode_Rmc(const Rmc_Sentence& rmc, const Rmc_Rules& rules) {
  GPS_Reading& reading = *Reading();
  if (rmc.fields.count < 3) return;
  reading.Set_Locked(rules.Locked(rmc));
  if (rmc.fields.count < 10) return;
  std::optional<double> gmt = rmc.Fix_Time();
  if (!gmt) return;
  reading.Set_GMT(*gmt);
  if (!reading.Locked()) {
    Show_Poor_Signal();
    Raise_Unlocked();
    return;
  }
  std::optional<float> latitude = rmc.Signed_Latitude();
  if (!latitude) return;
  reading.Set_Latitude(*latitude);
  std::optional<float> longitude = rmc.Signed_Longitude();
  if (!longitude) return;
  reading.Set_Longitude(*longitude);
  if (rmc.speed_knots) {
    reading.Set_Speed(*rmc.speed_knots);
  } else if (!rules.Keeps_Old_Value(rmc, 7)) {
    return;
  }
  if (rmc.course) {
    reading.Set_Direction(*rmc.course);
  } else if (!rules.Keeps_Old_Value(rmc, 8)) {
    return;
  }
  Show_Reading();
  Raise_New_Reading();
}

void Receiver::Heartbeat_Tick() {
  if (closed_) return;
  try {
    if (mode_ == 1) {
      Parse_Sentence(Simulator_Sentence);
      return;
    }
    double now = Message_Loop::Current().Now();
    std::int64_t silent = Seconds_From_Serial(now) - Seconds_From_Serial(last_data_time_);
    if (silent > no_data_timeout_) {
      last_data_time_ = now;
      Show_No_Data();
      Raise_No_Data();
    }
  } catch (...) {
    // A tick reports nothing, whatever the host's handler did.
    Report_Failure(std::current_exception(), "GPS.Heartbeat");
  }
}

// Each raise works on a copy: a handler may end the GPS object and with it these events.
void Receiver::Raise_New_Reading() {
  auto handler = events_.new_reading;
  std::shared_ptr<GPS_Reading> reading = reading_;
  if (handler) handler(reading);
}

void Receiver::Raise_Unlocked() {
  auto handler = events_.unlocked;
  if (handler) handler();
}

void Receiver::Raise_No_Data() {
  auto handler = events_.no_data;
  if (handler) handler();
}

}  // namespace morvek::detail
