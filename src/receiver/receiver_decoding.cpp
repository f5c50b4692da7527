// The receiver's input side: framing the serial text into sentences, decoding $GPRMC
// into the current reading, and the heartbeat with its simulator and no-data report.

#include "loop/loop_clock.hpp"
#include "morvek/failure_hook.hpp"
#include "nmea/nmea_fields.hpp"
#include "receiver/receiver_window.hpp"

namespace morvek::detail {

void Receiver_Window::On_Port_Notification() {
  // The host's handlers may release the GPS object (and so this window) meanwhile.
  std::shared_ptr<Object> keep_alive = weak_from_this().lock();
  bool was_open = port_.Port_Open();
  // Reading an open port never fails: a vanished device closes it quietly.
  std::string text = was_open ? port_.Input() : std::string();
  Receive_Text(text);
  // A vanished device closed the port: the buttons follow the real state.
  if (!closed_ && was_open && !port_.Port_Open()) Show_Port_State();
}

void Receiver_Window::Receive_Text(std::string_view text) {
  if (closed_) return;
  input_buffer_.append(text);
  // A host handler that runs the message loop may bring a nested notification; the outer
  // framing picks up what it appended.
  if (framing_) return;
  std::shared_ptr<Object> keep_alive = weak_from_this().lock();
  framing_ = true;
  Frame_Lines();
  framing_ = false;
}

void Receiver_Window::Frame_Lines() {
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

void Receiver_Window::Take_Line(std::string_view line) {
  // Lines end at LF; any CRs before it belong to the line end (CR LF, CR CR LF).
  while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::size_t dollar = line.find('$');
  if (dollar == std::string_view::npos) return;  // not a sentence: no trace, not data
  std::string sentence(line.substr(dollar));
  // Every framed sentence replaces what the user may have typed into the box.
  Named("LastSentence").Set_Text(sentence, /*always_tell_view=*/true);
  Parse_Sentence(sentence);
}

void Receiver_Window::Parse_Sentence(std::string_view sentence) {
  std::shared_ptr<Object> keep_alive = weak_from_this().lock();
  // Any failure ends the decoding silently; what was stored stays stored.
  try {
    std::vector<std::string_view> fields = Split_Nmea_Fields(sentence);
    last_data_time_ = Message_Loop::Current().Now();
    if (fields[0] != "$GPRMC") {
      if (Named("text_Locked").Text() == "--") {
        Show_Poor_Signal();
        Raise_Unlocked();
      }
      return;
    }
    std::shared_ptr<GPS_Reading> reading = Reading();
    if (fields.size() < 3) return;
    reading->Set_Locked(fields[2] == "A");
    if (fields.size() < 10) return;
    std::optional<double> gmt = Nmea_Fix_Time(fields[9], fields[1]);
    if (!gmt) return;
    reading->Set_GMT(*gmt);
    if (!reading->Locked()) {
      Show_Poor_Signal();
      Raise_Unlocked();
      return;
    }
    std::optional<float> latitude = Nmea_Coordinate(fields[3]);
    if (!latitude) return;
    reading->Set_Latitude(fields[4] == "S" ? -*latitude : *latitude);
    std::optional<float> longitude = Nmea_Coordinate(fields[5]);
    if (!longitude) return;
    reading->Set_Longitude(fields[6] == "W" ? -*longitude : *longitude);
    std::optional<float> speed = Nmea_Number(fields[7]);
    if (!speed) return;
    reading->Set_Speed(*speed);
    std::optional<float> direction = Nmea_Number(fields[8]);
    if (!direction) return;
    reading->Set_Direction(*direction);
    Show_Reading();
    Raise_New_Reading();
  } catch (...) {
    Report_Failure(std::current_exception(), "GPS.Parse_Sentence");
  }
}

void Receiver_Window::Heartbeat_Tick() {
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
void Receiver_Window::Raise_New_Reading() {
  auto handler = events_.new_reading;
  std::shared_ptr<GPS_Reading> reading = reading_;
  if (handler) handler(reading);
}

void Receiver_Window::Raise_Unlocked() {
  auto handler = events_.unlocked;
  if (handler) handler();
}

void Receiver_Window::Raise_No_Data() {
  auto handler = events_.no_data;
  if (handler) handler();
}

}  // namespace morvek::detail
