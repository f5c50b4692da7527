// The receiver window's life: creation, the load, showing and hiding, the port members
// and the end of the window.

#include "receiver/receiver_window.hpp"

#include "common/member_table.hpp"
#include "loop/thread_owned.hpp"
#include "morvek/error.hpp"
#include "morvek/failure_hook.hpp"

namespace morvek::detail {

Receiver_Window::Receiver_Window() : owner_(Message_Loop::Current().Handle()) {}

Receiver_Window::~Receiver_Window() { Close(); }

std::shared_ptr<Receiver_Window> Receiver_Window::Create() {
  auto window = Make_Thread_Owned<Receiver_Window>();
  // The port notifies on the window's thread; it reaches the window only while it lives.
  std::weak_ptr<Receiver_Window> self = window;
  window->port_.Set_Notification([self] {
    if (std::shared_ptr<Receiver_Window> alive = self.lock()) alive->On_Port_Notification();
  });
  window->Build_Controls();
  return window;
}

void Receiver_Window::Check_Thread() const {
  if (!owner_.Is_Current())
    throw Error(error_number::Invalid_Procedure_Call, "Morvek.GPS",
                "The object belongs to another thread");
}

const std::shared_ptr<GPS_Reading>& Receiver_Window::Reading() {
  if (!reading_) reading_ = GPS_Reading::Create();
  return reading_;
}

void Receiver_Window::Ensure_Loaded() {
  Check_Thread();
  if (loaded_ || closed_) return;
  loaded_ = true;
  mode_ = 0;
  // The port is closed at load, so neither value can be refused.
  port_.Set_Settings("4800,N,8,1");
  port_.Set_Comm_Port(1);
  last_data_time_ = Message_Loop::Current().Now();
  no_data_timeout_ = 60;
  try {
    Show_Reading();
  } catch (...) {
    // The display reports nothing, and the members that load never report errors.
    Report_Failure(std::current_exception(), "GPS.Load");
  }
  Show_Port_State();

  std::weak_ptr<Receiver_Window> self =
      std::static_pointer_cast<Receiver_Window>(shared_from_this());
  heartbeat_ =
      Message_Loop::Current().Add_Timer(std::chrono::milliseconds(Heartbeat_Interval_Ms), [self] {
        // The lock keeps the window alive while the tick (and the host's handlers) run.
        if (auto window = self.lock()) window->Heartbeat_Tick();
      });
}

void Receiver_Window::Close() noexcept {
  if (closed_) return;
  closed_ = true;
  try {
    Format_Reading_Labels(/*only_if_held=*/true);  // a host may keep a label beyond its window
  } catch (...) {
    Report_Failure(std::current_exception(), "GPS.Close");
  }
  port_.Close();
  if (heartbeat_ != 0) {
    Message_Loop::Timer_Id heartbeat = heartbeat_;
    if (owner_.Is_Current()) {
      Message_Loop::Existing()->Remove_Timer(heartbeat);
    } else {
      // The tick holds the window weakly, so until its loop removes it, it does nothing.
      owner_.Post([heartbeat] {
        if (Message_Loop* loop = Message_Loop::Existing()) loop->Remove_Timer(heartbeat);
      });
    }
  }
  heartbeat_ = 0;
  Set_Visible(false, false);
  view_.reset();
  events_ = {};
}

void Receiver_Window::Set_Visible(bool visible, bool tell_view_anyway) {
  bool changed = visible != visible_;
  visible_ = visible;
  if (view_ && (changed || tell_view_anyway)) view_->Window_Visibility_Changed(visible);
}

void Receiver_Window::Show_GUI() {
  Ensure_Loaded();
  if (closed_) return;
  bool new_view = false;
  if (!view_) {
    if (Window_View_Factory factory = Current_Window_View_Factory()) {
      Format_Reading_Labels();  // a view reads every label as it is made, and then follows them
      view_ = factory(*this);
      new_view = view_ != nullptr;
    }
  }
  Set_Visible(true, new_view);
}

void Receiver_Window::Hide_GUI() {
  Ensure_Loaded();
  Set_Visible(false, false);
}

void Receiver_Window::Request_Close() {
  Ensure_Loaded();
  Set_Visible(false, false);
}

std::int16_t Receiver_Window::CommPort() {
  Ensure_Loaded();
  return port_.Comm_Port();
}

std::string Receiver_Window::Settings() {
  Ensure_Loaded();
  return port_.Settings();
}

void Receiver_Window::Reconfigure(const std::function<void()>& change, std::string_view where) {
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

void Receiver_Window::Set_CommPort(std::int16_t port) {
  Ensure_Loaded();
  Reconfigure([&] { port_.Set_Comm_Port(port); }, "GPS.CommPort");
}

void Receiver_Window::Set_Settings(const std::string& settings) {
  Ensure_Loaded();
  Reconfigure([&] { port_.Set_Settings(settings); }, "GPS.Settings");
}

void Receiver_Window::Enable() {
  Ensure_Loaded();
  if (!closed_ && !port_.Port_Open()) {
    try {
      port_.Set_Port_Open(true);
    } catch (...) {
      // A port that cannot be opened stays closed without a message.
      Report_Failure(std::current_exception(), "GPS.Enable");
    }
  }
  Show_Port_State();
}

void Receiver_Window::Disable() {
  Ensure_Loaded();
  port_.Close();
  Show_Port_State();
}

namespace {

const Member_Table<Receiver_Window>& Window_Members() {
  using W = Receiver_Window;
  static const auto table = [] {
    Member_Table<W> t;
    t.Property(
        "Caption",
        [](W& w) {
          w.Ensure_Loaded();
          return w.Caption();
        },
        "The window's caption, \"GPS Monitor\"");
    t.Property(
        "Visible",
        [](W& w) {
          w.Ensure_Loaded();
          return w.Visible();
        },
        [](W& w, bool visible) {
          if (visible) {
            w.Show_GUI();
          } else {
            w.Hide_GUI();
          }
        },
        "True while the window is shown; setting it shows or hides it");
    t.Method("Show_GUI", &W::Show_GUI, "Shows the window (where a display exists)");
    t.Method("Hide_GUI", &W::Hide_GUI, "Hides the window");
    t.Method("Request_Close", &W::Request_Close,
             "Asks the window to close as the window manager does: it hides and stays loaded");
    t.Method("Enable", &W::Enable, "Opens the port, as Button_Enable does");
    t.Method("Disable", &W::Disable, "Closes the port, as Button_Disable does");
    t.Property("CommPort", &W::CommPort, &W::Set_CommPort,
               "Serial port number 1 to 16; other numbers keep the old port");
    t.Property("Settings", &W::Settings, &W::Set_Settings,
               "Line settings \"baud,parity,data,stop\"; malformed text keeps the old ones");
    Add_Control_Members(t);
    return t;
  }();
  return table;
}

}  // namespace

Variant Receiver_Window::Invoke(std::string_view member, Invoke_Kind kind, Args& args) {
  Check_Thread();
  return Window_Members().Invoke(*this, member, kind, args);
}

const Member_List& Receiver_Window::Describe() const { return Window_Members().Describe(); }

}  // namespace morvek::detail
