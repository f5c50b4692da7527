// The receiver's life: creation, the start (the window's load), the port members, the
// status changes it tells its display, and its end.

#include "receiver/receiver.hpp"

#include "morvek/error.hpp"
#include "morvek/failure_hook.hpp"
#include "receiver/source_socket.hpp"

namespace morvek::detail {

Receiver::Receiver() : owner_(Message_Loop::Current().Handle()) {}

Receiver::~Receiver() { Close(); }

std::shared_ptr<Receiver> Receiver::Create() {
  auto receiver = std::make_shared<Receiver>();
  // The port notifies on the receiver's thread; it reaches the receiver only while it lives.
  std::weak_ptr<Receiver> self = receiver;
  receiver->port_.Set_Notification([self] {
    if (std::shared_ptr<Receiver> alive = self.lock()) alive->On_Port_Notification();
  });
  return receiver;
}

void Receiver::Check_Thread() const {
  if (!owner_.Is_Current())
    throw Error(error_number::Invalid_Procedure_Call, "Morvek.GPS",
                "The object belongs to another thread");
}

const std::shared_ptr<GPS_Reading>& Receiver::Reading() {
  if (!reading_) reading_ = GPS_Reading::Create();
  return reading_;
}

void Receiver::Ensure_Loaded() {
  Check_Thread();
  if (loaded_ || closed_) return;
  loaded_ = true;
  mode_ = 0;
  // The port is closed at the start, so neither value can be refused.
  port_.Set_Settings("4800,N,8,1");
  port_.Set_Comm_Port(1);
  last_data_time_ = Message_Loop::Current().Now();
  no_data_timeout_ = 60;
  try {
    Show_Reading();
  } catch (...) {
    // The display reports nothing, and the members that start never report errors.
    Report_Failure(std::current_exception(), "GPS.Load");
  }
  Show_Port_State();

  std::weak_ptr<Receiver> self = weak_from_this();
  heartbeat_ =
      Message_Loop::Current().Add_Timer(std::chrono::milliseconds(Heartbeat_Interval_Ms), [self] {
        // The lock keeps the receiver alive while the tick (and the host's handlers) run.
        if (auto receiver = self.lock()) receiver->Heartbeat_Tick();
      });
}

void Receiver::Close() noexcept {
  if (closed_) return;
  closed_ = true;
  port_.Close();
  if (source_) source_->Close();
  // The ticks hold the receiver weakly, so until their loop removes them they do nothing.
  Release_Timer(owner_, heartbeat_);
  Release_Timer(owner_, quiet_timer_);
  heartbeat_ = quiet_timer_ = 0;
  events_ = {};
}

std::int16_t Receiver::CommPort() {
  Ensure_Loaded();
  return port_.Comm_Port();
}

std::string Receiver::Settings() {
  Ensure_Loaded();
  return port_.Settings();
}

void Receiver::Reconfigure(const std::function<void()>& change, std::string_view where) {
  // Nothing reaches the caller: a refused value keeps the old one, and a port that does
  // not open again stays closed (the host learns of it through the no-data report).
  bool was_open = port_.Port_Open();
  port_.Close();
  try {
    change();
  } catch (...) {
    Report_Failure(std::current_exception(), where);
  }
  if (was_open) {
    try {
      port_.Set_Port_Open(true);
    } catch (...) {
      Report_Failure(std::current_exception(), where);
    }
  }
  Show_Port_State();
}

void Receiver::Set_CommPort(std::int16_t port) {
  Ensure_Loaded();
  Reconfigure([&] { port_.Set_Comm_Port(port); }, "GPS.CommPort");
}

void Receiver::Set_Settings(const std::string& settings) {
  Ensure_Loaded();
  Reconfigure([&] { port_.Set_Settings(settings); }, "GPS.Settings");
}

void Receiver::Enable() {
  Ensure_Loaded();
  if (!closed_ && !Port_Open()) Open_Input();
  Show_Port_State();
}

void Receiver::Disable() {
  Ensure_Loaded();
  Close_Input();
  Show_Port_State();
}

void Receiver::Open_Input() {
  if (source_) {
    source_->Open();  // a source reports nothing: it keeps trying, or stays silent
    return;
  }
  try {
    port_.Set_Port_Open(true);
  } catch (...) {
    // A port that cannot be opened stays closed without a message.
    Report_Failure(std::current_exception(), "GPS.Enable");
  }
}

void Receiver::Close_Input() noexcept {
  port_.Close();
  if (source_) source_->Close();
}

std::shared_ptr<Receiver_Source> Receiver::Make_Source(const Source_Address& address) {
  // The source tells the receiver only while it lives, and on the receiver's thread.
  std::weak_ptr<Receiver> self = weak_from_this();
  Receiver_Source::Sink sink;
  sink.text = [self](std::string_view text) {
    if (auto receiver = self.lock()) receiver->Receive_Text(text);
  };
  sink.report = [self](std::string_view line) {
    if (auto receiver = self.lock()) receiver->Receive_Gpsd_Report(line);
  };
  sink.state = [self] {
    if (auto receiver = self.lock())
      if (receiver->loaded_ && !receiver->closed_) receiver->Show_Port_State();
  };
  return Make_Receiver_Source(address, std::move(sink));
}

void Receiver::Set_Source(const std::string& text) {
  Check_Thread();
  if (text == source_text_) return;
  std::optional<Source_Address> address;
  if (!text.empty()) {
    address = Parse_Source_Address(text);
    if (!address) Raise(error_number::Invalid_Procedure_Call);
  }
  const bool was_open = !closed_ && Port_Open();
  Close_Input();
  source_ = address ? Make_Source(*address) : nullptr;
  source_text_ = text;
  if (was_open) Open_Input();
  if (loaded_ && !closed_) Show_Port_State();
}

// The status lives in what the display was told: the decoding tests it (a sentence of
// another kind turns "no data" into "poor signal"). A display that raises leaves the
// status as it was.
void Receiver::Show_Reading() {
  if (display_) display_->Show_Reading(*Reading());
  status_ = Receiver_Status::Reading;
}

void Receiver::Show_Poor_Signal() {
  if (display_) display_->Show_Poor_Signal();
  status_ = Receiver_Status::Poor_Signal;
}

void Receiver::Show_No_Data() {
  if (display_) display_->Show_No_Data();
  status_ = Receiver_Status::No_Data;
}

void Receiver::Show_Port_State() {
  if (display_) display_->Show_Port_State(port_.Comm_Port(), Port_Open());
}

}  // namespace morvek::detail
