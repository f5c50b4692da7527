#pragma once
// The receiver window frmGPS as a model: its controls (by name and in table order, with
// their twip geometry), its labels and their layout. It shows what its receiver
// (receiver/receiver.hpp: the port, the heartbeat, the framing and the decoding) tells it,
// and hands the user's actions (Enable, Disable) back to it; its members of the
// receiver's own (the port, Mode, Parse_Sentence, ...) reach that receiver. It works with
// no display at all; an on-screen view, when one is installed through
// Set_Window_View_Factory (morvek/window_view.hpp), mirrors the model.
//
// Thread rule: a window belongs to the thread that created it; its port notifications
// and heartbeat ticks run on that thread's Message_Loop. Its members raise error 5 ("The
// object belongs to another thread") on any other thread, and a window released on
// another thread is ended by its own thread's loop (Create makes it so).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "morvek/gps_reading.hpp"
#include "morvek/member_table.hpp"
#include "morvek/message_loop.hpp"
#include "morvek/nmea.hpp"
#include "morvek/object.hpp"
#include "morvek/regional_settings.hpp"
#include "morvek/variant.hpp"
#include "morvek/window_view.hpp"
#include "nmea/sentence_rules.hpp"
#include "receiver/receiver.hpp"

namespace morvek::detail {

class Receiver_Window;

// One control of the window. Its text is the Caption of a frame, label or button and the
// Text of the text box; captions keep their "&" access-key marker. By-name members:
// Caption (frames, labels, buttons) or Text (text box), Visible, Name, and Click
// (buttons). Every by-name access loads the window first.
class Control : public Object, public Window_Control {
 public:
  Control(std::weak_ptr<Receiver_Window> owner, Control_Kind kind, std::string name,
          std::string parent, std::string text, Twip_Rect rect, int tab_index, bool bold);

  Control_Kind Kind() const noexcept override { return kind_; }
  const std::string& Name() const noexcept override { return name_; }
  // The parent control's name, or "" when the parent is the window itself.
  const std::string& Parent() const noexcept override { return parent_; }
  Twip_Rect Rect() const noexcept override { return rect_; }
  int Tab_Index() const noexcept override { return tab_index_; }
  // "bold" is MS Sans Serif 9.75 pt, weight 700; others use the window's default font.
  bool Bold() const noexcept override { return bold_; }
  // A value label whose reading has not been formatted yet (see Show_Reading) is
  // formatted here, on its first read.
  const std::string& Text() const override {
    if (unformatted_) Format_Now();
    return text_;
  }
  bool Visible() const noexcept override { return visible_; }

  // Model changes; each tells the view when the value really changed.
  // `always_tell_view`: tell the view even when the text is unchanged, so a view that
  // lets the user type (LastSentence) shows the model's text again.
  void Set_Text(std::string_view text, bool always_tell_view = false);
  void Set_Visible(bool visible);
  // A push button's press: runs the window's Enable, Disable or Hide_GUI. Nothing for
  // other kinds. A view calls this when the user presses the button.
  void Click() override;

  Variant Invoke(std::string_view member, Invoke_Kind kind, Args& args) override;

  const Member_List& Describe() const override;

 private:
  friend class Receiver_Window;
  void Format_Now() const;

  std::weak_ptr<Receiver_Window> owner_;  // a host may keep a control beyond its window
  Control_Kind kind_;
  std::string name_, parent_, text_;
  Twip_Rect rect_;
  int tab_index_;
  bool bold_;
  bool visible_ = true;
  // The text is the window's shown reading, still to be formatted into text_.
  mutable bool unformatted_ = false;
};

// The controls in layout-table order, for the window's own access (hosts and views find
// them by name).
enum class Control_Id : std::size_t {
  Position,
  lblLat,
  txtLatitude,
  lblLon,
  txtLongitude,
  label_Speed,
  text_speed,
  lblHeading,
  txtHeading,
  lblGMT,
  txtGMT,
  label_locked,
  text_Locked,
  framePort,
  label_COM_ID,
  Button_Enable,
  Button_Disable,
  Label_last_message,
  LastSentence,
  Button_HideGUI,
  Count
};

class Receiver_Window : public Object, public Window_Model, public Receiver_Display {
 public:
  static constexpr int Layout_Size = 20;  // controls in the layout table
  static_assert(static_cast<std::size_t>(Control_Id::Count) == Layout_Size);
  using Events = Receiver::Events;

  // Use Create(): windows are shared objects (controls and callbacks refer back to them),
  // and Create() builds the controls, shows what `receiver` tells and ties the window's
  // end to its thread. A window made without a receiver makes its own.
  explicit Receiver_Window(std::shared_ptr<Receiver> receiver);
  ~Receiver_Window() override;
  static std::shared_ptr<Receiver_Window> Create(std::shared_ptr<Receiver> receiver = nullptr);

  // The receiver's events (the GPS object's relay).
  void Set_Events(Events events) { receiver_->Set_Events(std::move(events)); }

  // --- Window ---
  const std::string& Caption() const noexcept override { return caption_; }
  bool Visible() const noexcept { return visible_; }
  bool Loaded() const noexcept { return receiver_->Loaded(); }
  void Show_GUI();
  void Hide_GUI();
  // The window manager's close request: refused, the window is hidden and stays loaded.
  void Request_Close() override;
  // Ends the window and its receiver for good: closes the port, stops the heartbeat,
  // destroys the view. Runs when its GPS object is released; nothing loads it again
  // afterwards. On another thread than the owner's it leaves the port's and the
  // heartbeat's cleanup to the owner's loop.
  void Close() noexcept;

  // The loop of the thread the window belongs to.
  const Loop_Handle& Owner() const noexcept { return receiver_->Owner(); }
  // Raises error 5 ("The object belongs to another thread") unless called on that thread.
  void Check_Thread() const { receiver_->Check_Thread(); }

  // Controls in table order, and by form name (letter case ignored; nullptr if none).
  // Neither loads the window: a view builds itself from them.
  const std::vector<std::shared_ptr<Control>>& Controls() const noexcept { return controls_; }
  std::size_t Control_Count() const noexcept override { return controls_.size(); }
  Control& Control_At(std::size_t index) const override { return *controls_.at(index); }
  std::shared_ptr<Control> Find_Control(std::string_view name) const;
  // The same for hosts and tests: loads the window first. Unknown names raise 438.
  std::shared_ptr<Control> Control_Named(std::string_view name);

  // --- The receiver's members (receiver/receiver.hpp), reached through the window ---
  // Port (each loads the window first).
  std::int16_t CommPort() { return receiver_->CommPort(); }
  void Set_CommPort(std::int16_t port) { receiver_->Set_CommPort(port); }
  std::string Settings() { return receiver_->Settings(); }
  void Set_Settings(const std::string& settings) { receiver_->Set_Settings(settings); }
  void Enable() { receiver_->Enable(); }
  void Disable() { receiver_->Disable(); }
  bool Port_Open() const noexcept { return receiver_->Port_Open(); }
  // State (none of these loads the window).
  std::int16_t Mode() const noexcept { return receiver_->Mode(); }
  void Set_Mode(std::int16_t mode) noexcept { receiver_->Set_Mode(mode); }
  std::int16_t No_Data_Timeout() const noexcept { return receiver_->No_Data_Timeout(); }
  void Set_Sentence_Rules(std::int32_t rules) { receiver_->Set_Sentence_Rules(rules); }
  Receiver_Status Status() const noexcept { return receiver_->Status(); }
  double Last_Data_Time() const noexcept { return receiver_->Last_Data_Time(); }
  const std::string& Input_Buffer() const noexcept { return receiver_->Input_Buffer(); }
  const std::shared_ptr<GPS_Reading>& Reading() { return receiver_->Reading(); }
  const std::vector<Nmea_Satellite>& Satellites() const noexcept { return receiver_->Satellites(); }
  // Receiver work (normally driven by the port and the heartbeat).
  void Parse_Sentence(std::string_view sentence) { receiver_->Parse_Sentence(sentence); }
  void Receive_Text(std::string_view text) { receiver_->Receive_Text(text); }
  // Loads the window once (the receiver's start: defaults, display, heartbeat).
  void Ensure_Loaded() { receiver_->Ensure_Loaded(); }

  // --- What the receiver tells (Receiver_Display) ---
  void Show_Reading(const GPS_Reading& reading) override;
  void Show_Poor_Signal() override;
  void Show_No_Data() override;
  void Show_Port_State(std::int16_t port, bool open) override;
  void Show_Sentence(std::string_view sentence) override;

  // Members by name: Caption, Visible, the port and display members, and each control
  // as a property of its form name.
  Variant Invoke(std::string_view member, Invoke_Kind kind, Args& args) override;

  const Member_List& Describe() const override;

 private:
  friend class Control;
  void Control_Changed(const Control& control);
  void Set_Visible(bool visible, bool tell_view_anyway);
  void Build_Controls();
  Control& At(Control_Id id) const noexcept { return *controls_[static_cast<std::size_t>(id)]; }
  // Writes the value labels that wait for their text; with `only_if_held`, only when
  // someone besides the window holds one of them.
  void Format_Reading_Labels(bool only_if_held = false);

  std::shared_ptr<Receiver> receiver_;  // shared with the GPS object, which owns it
  std::vector<std::shared_ptr<Control>> controls_;
  std::string caption_ = "GPS Monitor";
  bool visible_ = false;
  bool closed_ = false;
  std::unique_ptr<Window_View> view_;

  // The values Show_Reading showed while no view was attached, and the regional
  // settings of that moment: the value labels are formatted from them when first read.
  Fix shown_;
  Regional_Settings shown_settings_;
};

// Adds each control of the layout to the window's members, as a read-only property of its
// form name that loads the window and gives the control.
void Add_Control_Members(Member_Table<Receiver_Window>& table);

}  // namespace morvek::detail
