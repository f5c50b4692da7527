// The receiver window's life: creation beside its receiver, showing and hiding, its
// members by name, and the end of the window.

#include "receiver/receiver_window.hpp"

#include "common/member_table.hpp"
#include "loop/thread_owned.hpp"
#include "morvek/error.hpp"
#include "morvek/failure_hook.hpp"

namespace morvek::detail {

Receiver_Window::Receiver_Window(std::shared_ptr<Receiver> receiver)
    : receiver_(std::move(receiver)) {}

Receiver_Window::~Receiver_Window() { Close(); }

std::shared_ptr<Receiver_Window> Receiver_Window::Create(std::shared_ptr<Receiver> receiver) {
  // The window dereferences receiver_ without a check, so a null argument is replaced before
  // construction.
  if (!receiver) receiver = Receiver::Create();
  auto window = Make_Thread_Owned<Receiver_Window>(receiver);
  // At() indexes controls_ unchecked, so the controls must exist before the receiver gets a
  // display to call.
  window->Build_Controls();
  receiver->Set_Display(window.get());
  return window;
}

void Receiver_Window::Close() noexcept {
  if (closed_) return;
  // Set before the work, so the destructor's call after an explicit Close, or a nested call,
  // returns at once.
  closed_ = true;
  try {
    Format_Reading_Labels(/*only_if_held=*/true);  // a host may keep a label beyond its window
  } catch (...) {
    Report_Failure(std::current_exception(), "GPS.Close");
  }
  // The receiver ends with its window: port closed, heartbeat stopped, no more events.
  receiver_->Set_Display(nullptr);
  receiver_->Close();
  // Hiding comes before the reset, so that a view still showing the window is told of the change
  // while it exists.
  Set_Visible(false, false);
  view_.reset();
}

void Receiver_Window::Set_Visible(bool visible, bool tell_view_anyway) {
  bool changed = visible != visible_;
  visible_ = visible;
  // For a view made when the window already counts as visible, nothing changes (true to true), so
  // Show_GUI passes tell_view_anyway; without it the new view would not be told to show.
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
  // Runs even when no view could be made: visible_ turns true, and a later Show_GUI tries the
  // factory again.
  Set_Visible(true, new_view);
}

void Receiver_Window::Hide_GUI() {
  Ensure_Loaded();
  Set_Visible(false, false);
}

// Has the same effect as Hide_GUI: view_ and the receiver are kept, so the next Show_GUI reuses
// the view.
void Receiver_Window::Request_Close() {
  Ensure_Loaded();
  Set_Visible(false, false);
}

namespace {

const Member_Table<Receiver_Window>& Window_Members() {
  using W = Receiver_Window;
  // Built once, on first use, and shared by all windows, so the handlers take the window as an
  // argument and capture nothing.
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
          // Goes through Show_GUI rather than setting the flag, since that is where the view gets
          // made.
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
  // Checked before the lookup, so on another thread even an unknown name raises error 5 and no
  // handler runs.
  Check_Thread();
  return Window_Members().Invoke(*this, member, kind, args);
}

const Member_List& Receiver_Window::Describe() const { return Window_Members().Describe(); }

}  // namespace morvek::detail
