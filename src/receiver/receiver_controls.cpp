// The window's controls: the layout table and the control objects.

#include <iterator>
#include <string>
#include <string_view>

#include "common/member_table.hpp"
#include "common/names.hpp"
#include "receiver/receiver_window.hpp"

namespace morvek::detail {
namespace {

// One control of the window's layout: what it is, where it sits, what it first shows.
struct Control_Layout {
  Control_Kind kind;
  // Lookups from a host ignore case, but Control::Click and the compile-time check below compare
  // this spelling exactly, so renaming a button here also means changing Click.
  const char* name;
  const char* parent;  // "" for the window
  const char* text;
  // Relative to the parent: txtLatitude has left 1200 inside Position, whose own left is 120, so
  // it sits 1320 twips from the window's left edge.
  Twip_Rect rect;
  // Independent of the row order: the values 0 to 19 each occur once, and LastSentence, near the
  // end of the table, holds 0.
  int tab_index;
  bool bold;
};

using K = Control_Kind;
// The monitor layout, in twips, in the order the window declares its controls.
constexpr Control_Layout Layout[Receiver_Window::Layout_Size] = {
    {K::Frame, "Position", "", "Current Reading", {120, 120, 8415, 975}, 5, false},
    {K::Label, "lblLat", "Position", "Latitude:", {120, 360, 975, 255}, 13, false},
    {K::Label, "txtLatitude", "Position", "Unknown", {1200, 360, 1455, 255}, 10, true},
    {K::Label, "lblLon", "Position", "Longitude:", {120, 600, 975, 255}, 12, false},
    {K::Label, "txtLongitude", "Position", "Unknown", {1200, 600, 1335, 255}, 11, true},
    {K::Label, "label_Speed", "Position", "Speed:", {2640, 360, 735, 255}, 18, false},
    {K::Label, "text_speed", "Position", "Unknown", {3480, 360, 975, 255}, 19, true},
    {K::Label, "lblHeading", "Position", "Heading:", {2520, 600, 855, 255}, 7, false},
    {K::Label, "txtHeading", "Position", "Unknown", {3480, 600, 975, 255}, 6, true},
    {K::Label, "lblGMT", "Position", "GMT:", {4680, 360, 855, 255}, 9, false},
    {K::Label, "txtGMT", "Position", "Unknown", {5640, 360, 2520, 255}, 8, true},
    {K::Label, "label_locked", "Position", "Locked:", {4800, 600, 735, 255}, 16, false},
    {K::Label, "text_Locked", "Position", "Unknown", {5640, 600, 975, 255}, 17, true},
    {K::Frame, "framePort", "", "Serial Port", {8760, 120, 2655, 975}, 2, false},
    {K::Label, "label_COM_ID", "framePort", "COMID:", {120, 360, 855, 255}, 4, true},
    {K::Push_Button, "Button_Enable", "framePort", "&Enable", {1200, 360, 1095, 375}, 14, false},
    {K::Push_Button, "Button_Disable", "framePort", "&Disable", {1200, 360, 1095, 375}, 15, false},
    {K::Label, "Label_last_message", "", "Last Message:", {120, 1200, 1695, 255}, 3, false},
    {K::Text_Box, "LastSentence", "", "No Data", {120, 1560, 7695, 375}, 0, false},
    {K::Push_Button, "Button_HideGUI", "", "&Hide This Window", {9120, 1560, 2055, 375}, 1, false},
};

// Every Control_Id names the control at its position in the table.
constexpr bool Ids_Follow_The_Layout() {
  struct Id_Name {
    Control_Id id;
    std::string_view name;
  };
  constexpr Id_Name ids[] = {
      {Control_Id::Position, "Position"},
      {Control_Id::lblLat, "lblLat"},
      {Control_Id::txtLatitude, "txtLatitude"},
      {Control_Id::lblLon, "lblLon"},
      {Control_Id::txtLongitude, "txtLongitude"},
      {Control_Id::label_Speed, "label_Speed"},
      {Control_Id::text_speed, "text_speed"},
      {Control_Id::lblHeading, "lblHeading"},
      {Control_Id::txtHeading, "txtHeading"},
      {Control_Id::lblGMT, "lblGMT"},
      {Control_Id::txtGMT, "txtGMT"},
      {Control_Id::label_locked, "label_locked"},
      {Control_Id::text_Locked, "text_Locked"},
      {Control_Id::framePort, "framePort"},
      {Control_Id::label_COM_ID, "label_COM_ID"},
      {Control_Id::Button_Enable, "Button_Enable"},
      {Control_Id::Button_Disable, "Button_Disable"},
      {Control_Id::Label_last_message, "Label_last_message"},
      {Control_Id::LastSentence, "LastSentence"},
      {Control_Id::Button_HideGUI, "Button_HideGUI"},
  };
  // A Control_Id added without an entry above fails here; otherwise the loop would pass and the
  // new id would go unchecked.
  if (std::size(ids) != static_cast<std::size_t>(Control_Id::Count)) return false;
  // The string_view makes this a comparison of characters, case included, not of pointers.
  for (const Id_Name& entry : ids)
    if (entry.name != Layout[static_cast<std::size_t>(entry.id)].name) return false;
  return true;
}
// Receiver_Window indexes controls_ by Control_Id, so a row moved out of place would send a
// reading's text to the wrong control. This stops the build instead.
static_assert(Ids_Follow_The_Layout());

// A member that only text boxes have (Text) or only the other controls (Caption): 438 on
// a control of the other kind.
void Require_Text_Box(const Control& c, bool text_box) {
  // Caption on LastSentence compares true with false and raises; Text on txtLatitude compares
  // false with true and raises too.
  if ((c.Kind() == Control_Kind::Text_Box) != text_box) Raise(error_number::Member_Not_Found);
}

// One table serves all kinds of control and is built on the first call. Members that suit only
// some kinds therefore check the kind when used, and Members_Of_Kind repeats those limits for the
// descriptions; the two must change together.
const Member_Table<Control>& Control_Members() {
  static const Member_Table<Control> table = [] {
    Member_Table<Control> t;
    t.Property(
        "Caption",
        [](const Control& c) {
          Require_Text_Box(c, false);
          return c.Text();
        },
        [](Control& c, const Variant& text) {
          // The kind is checked before the value is converted, so a wrong member is reported as
          // such even when the value has no text form.
          Require_Text_Box(c, false);
          c.Set_Text(text.To_String());
        },
        "The text a frame, label or button shows");
    t.Property(
        "Text",
        [](const Control& c) {
          Require_Text_Box(c, true);
          return c.Text();
        },
        [](Control& c, const Variant& text) {
          Require_Text_Box(c, true);
          c.Set_Text(text.To_String());
        },
        "The text box's text");
    t.Property("Visible", &Control::Visible, &Control::Set_Visible,
               "True while the control is shown");
    // Only a getter is given, here and for the position, size and tab order below: a host can read
    // the layout but has no setter for it.
    t.Property("Name", &Control::Name, "The control's form name (txtLatitude, ...)");
    t.Property(
        "Left", [](const Control& c) { return std::int32_t{c.Rect().left}; },
        "Left edge in twips, from its frame or the window");
    t.Property(
        "Top", [](const Control& c) { return std::int32_t{c.Rect().top}; },
        "Top edge in twips, from its frame or the window");
    t.Property(
        "Width", [](const Control& c) { return std::int32_t{c.Rect().width}; }, "Width in twips");
    t.Property(
        "Height", [](const Control& c) { return std::int32_t{c.Rect().height}; },
        "Height in twips");
    t.Property(
        "TabIndex", [](const Control& c) { return static_cast<std::int16_t>(c.Tab_Index()); },
        "Position in the window's tab order");
    t.Method(
        "Click",
        [](Control& c) {
          // Control::Click returns silently for other kinds, so the error a host should see has to
          // be raised here.
          if (c.Kind() != Control_Kind::Push_Button) Raise(error_number::Member_Not_Found);
          c.Click();
        },
        "Presses the button, as a click on it does");
    return t;
  }();
  return table;
}

// The members of one kind of control: Caption for frames, labels and buttons, Text for the
// text box, Click for buttons.
const Member_List& Members_Of_Kind(Control_Kind kind) {
  // Filters by member name, so a new member limited to one kind needs a line here as well as its
  // check in the table.
  auto of_kind = [](Control_Kind k) {
    Member_List list;
    for (const Member_Info& member : Control_Members().Describe()) {
      if (member.name == "Caption" && k == Control_Kind::Text_Box) continue;
      if (member.name == "Text" && k != Control_Kind::Text_Box) continue;
      if (member.name == "Click" && k != Control_Kind::Push_Button) continue;
      list.Add(member);
    }
    return list;
  };
  static const Member_List text_box = of_kind(Control_Kind::Text_Box);
  static const Member_List button = of_kind(Control_Kind::Push_Button);
  // Label stands in for Frame too: the filter only singles out text boxes and buttons, so both get
  // the same list.
  static const Member_List other = of_kind(Control_Kind::Label);
  if (kind == Control_Kind::Text_Box) return text_box;
  if (kind == Control_Kind::Push_Button) return button;
  return other;
}

}  // namespace

// The window holds its controls by shared_ptr, so the link back is weak to avoid a cycle. A
// control that outlives its window still stores changes but has no one to tell.
Control::Control(std::weak_ptr<Receiver_Window> owner, Control_Kind kind, std::string name,
                 std::string parent, std::string text, Twip_Rect rect, int tab_index, bool bold)
    : owner_(std::move(owner)),
      kind_(kind),
      name_(std::move(name)),
      parent_(std::move(parent)),
      text_(std::move(text)),
      rect_(rect),
      tab_index_(tab_index),
      bold_(bold) {}

void Control::Set_Text(std::string_view text, bool always_tell_view) {
  // A label still waiting for its reading's text takes the new text instead. No view is
  // attached while one waits, so there is no one to tell.
  if (unformatted_) {
    // This comes before the comparison below because text_ is stale while a reading waits. If it
    // still holds "Unknown" and "Unknown" is set, the comparison would return early and the
    // reading would later overwrite it. Clearing the flag makes Format_Reading_Labels skip this
    // label.
    unformatted_ = false;
    text_.assign(text);
    return;
  }
  // An unchanged text is not reported unless the caller insists, as Show_Sentence does for a
  // sentence that repeats.
  if (text == text_ && !always_tell_view) return;
  text_.assign(text);
  if (auto window = owner_.lock()) window->Control_Changed(*this);
}

// Changes nothing itself: the window fills in text_ and clears the flag on the controls it holds,
// which lets a const read complete a waiting label. With the window gone, text_ stays as it was.
void Control::Format_Now() const {
  // The window formats every waiting label at once; a window outlives its waiting labels
  // (Close formats them).
  if (auto window = owner_.lock()) window->Format_Reading_Labels();
}

void Control::Set_Visible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  if (auto window = owner_.lock()) window->Control_Changed(*this);
}

// Picks the action by name, so a button added to the layout does nothing until it gets a branch
// here.
void Control::Click() {
  if (kind_ != Control_Kind::Push_Button) return;
  // Holding the window for the whole call keeps it alive even if its last other owner lets go
  // during the action.
  std::shared_ptr<Receiver_Window> window = owner_.lock();
  if (!window) return;
  if (name_ == "Button_Enable") {
    window->Enable();
  } else if (name_ == "Button_Disable") {
    window->Disable();
  } else if (name_ == "Button_HideGUI") {
    window->Hide_GUI();
  }
}

// Looks in the full table, not the list Describe gives, so a member of another kind is found and
// then refused by its own check.
Variant Control::Invoke(std::string_view member, Invoke_Kind kind, Args& args) {
  // Any use of a control loads its window first.
  if (auto window = owner_.lock()) window->Ensure_Loaded();
  return Control_Members().Invoke(*this, member, kind, args);
}

const Member_List& Control::Describe() const { return Members_Of_Kind(kind_); }

void Add_Control_Members(Member_Table<Receiver_Window>& table) {
  for (const Control_Layout& spec : Layout) {
    const char* kind = spec.kind == Control_Kind::Frame      ? "A frame"
                       : spec.kind == Control_Kind::Label    ? "A label"
                       : spec.kind == Control_Kind::Text_Box ? "A text box"
                                                             : "A button";
    // For txtLatitude this gives: A label showing "Unknown" at first, in the frame Position.
    std::string description = std::string(kind) + " showing \"" + spec.text + "\" at first";
    if (*spec.parent != '\0') description += ", in the frame " + std::string(spec.parent);
    // The getter outlives this loop, so it captures its own copy of the name. It looks the control
    // up at each access and so finds the current one after a rebuild.
    const std::string name = spec.name;
    table.Property(
        name, [name](Receiver_Window& w) { return w.Control_Named(name); }, description);
  }
}

void Receiver_Window::Build_Controls() {
  // Needs a window already owned by a shared_ptr; called from the constructor, shared_from_this
  // would throw.
  std::weak_ptr<Receiver_Window> self =
      std::static_pointer_cast<Receiver_Window>(shared_from_this());
  // A host may still hold one of the old controls; that object lives on, but the window no longer
  // finds or updates it.
  controls_.clear();
  controls_.reserve(Layout_Size);
  for (const Control_Layout& control : Layout)
    controls_.push_back(std::make_shared<Control>(self, control.kind, control.name, control.parent,
                                                  control.text, control.rect, control.tab_index,
                                                  control.bold));
}

// Returns null for an unknown name and does not load the window. The returned pointer raises the
// use count, which Format_Reading_Labels reads as a sign that the control is held elsewhere.
std::shared_ptr<Control> Receiver_Window::Find_Control(std::string_view name) const {
  for (const auto& control : controls_)
    if (Equal_Ignoring_Case(control->Name(), name)) return control;
  return nullptr;
}

// The lookup for hosts: unlike Find_Control it loads the window first and turns an unknown name
// into error 438.
std::shared_ptr<Control> Receiver_Window::Control_Named(std::string_view name) {
  Ensure_Loaded();
  std::shared_ptr<Control> control = Find_Control(name);
  if (!control) Raise(error_number::Member_Not_Found);
  return control;
}

// Controls call this after storing the new value, so the view can read it from the control.
// Without a view the change simply stays there.
void Receiver_Window::Control_Changed(const Control& control) {
  if (view_) view_->Control_Changed(control);
}

}  // namespace morvek::detail
