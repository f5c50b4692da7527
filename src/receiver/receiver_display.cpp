// The status display: what the value labels and the port label show in each status.
//
// While no view is attached nobody looks at the value labels until a host reads one, so
// Show_Reading keeps the values it shows (and the regional settings of the moment) and
// formats the labels at their first read: the same texts, without formatting five values
// for every fix of a headless receiver. With a view attached every label is written at
// once, and the view is told of each change as it happens.

#include "common/text_forms.hpp"
#include "receiver/receiver_window.hpp"

namespace morvek::detail {
namespace {

// The labels Show_Reading formats from the reading's values.
constexpr Control_Id Formatted_Labels[] = {Control_Id::txtLatitude, Control_Id::txtLongitude,
                                           Control_Id::txtGMT, Control_Id::txtHeading,
                                           Control_Id::text_speed};

bool Same_Settings(const Regional_Settings& a, const Regional_Settings& b) {
  return a.decimal_separator == b.decimal_separator &&
         a.short_date_pattern == b.short_date_pattern &&
         a.long_time_pattern == b.long_time_pattern && a.am_text == b.am_text &&
         a.pm_text == b.pm_text;
}

// Formats under `settings`: the calling thread's own are swapped for them meanwhile when
// they differ (a host changed them since the labels were shown).
class Settings_Scope {
 public:
  explicit Settings_Scope(const Regional_Settings& settings) {
    if (Same_Settings(Regional_Settings::Current(), settings)) return;
    saved_ = Regional_Settings::Current();
    swapped_ = true;
    Regional_Settings::Set(settings);
  }
  ~Settings_Scope() {
    if (swapped_) Regional_Settings::Set(saved_);
  }
  Settings_Scope(const Settings_Scope&) = delete;
  Settings_Scope& operator=(const Settings_Scope&) = delete;

 private:
  Regional_Settings saved_;
  bool swapped_ = false;
};

// A date serial well inside the range every date text can write: its label may wait.
// (Day numbers of 100-01-01 and 9999-12-31; at the edges the label is written at once, so
// a date that cannot be written fails where it always did.)
bool Date_Text_Can_Wait(double gmt) { return gmt > -657434.0 && gmt < 2958465.0; }

}  // namespace

void Receiver_Window::Show_Reading(const GPS_Reading& reading) {
  if (view_ || closed_ || !Date_Text_Can_Wait(reading.GMT())) {
    At(Control_Id::txtLatitude).Set_Text(" " + Format_Fixed(reading.Latitude(), 4));
    At(Control_Id::txtLongitude).Set_Text(Format_Fixed(reading.Longitude(), 4));
    At(Control_Id::txtGMT).Set_Text(Format_Date(reading.GMT()));
    At(Control_Id::txtHeading).Set_Text(Format_Single(reading.Direction()));
    // The status is "reading" whatever the reading's own Locked holds.
    At(Control_Id::text_Locked).Set_Text("Yes");
    At(Control_Id::text_speed).Set_Text(Format_Single(reading.Speed()));
    return;
  }
  shown_ = reading.As_Fix();
  const Regional_Settings& settings = Regional_Settings::Current();
  if (!Same_Settings(settings, shown_settings_)) shown_settings_ = settings;
  for (Control_Id id : Formatted_Labels) At(id).unformatted_ = true;
  At(Control_Id::text_Locked).Set_Text("Yes");
}

void Receiver_Window::Format_Reading_Labels(bool only_if_held) {
  bool waiting = false, held = false;
  for (Control_Id id : Formatted_Labels) {
    waiting = waiting || At(id).unformatted_;
    held = held || controls_[static_cast<std::size_t>(id)].use_count() > 1;
  }
  if (!waiting || (only_if_held && !held)) return;
  Settings_Scope scope(shown_settings_);
  auto write = [&](Control_Id id, auto format) {
    Control& label = At(id);
    if (!label.unformatted_) return;  // a host wrote this one meanwhile
    label.text_ = format();
    label.unformatted_ = false;
  };
  // The labels show the Singles, as Show_Reading writes them with a view attached.
  auto single = [](const std::optional<double>& v) { return static_cast<float>(v.value_or(0)); };
  write(Control_Id::txtLatitude, [&] { return " " + Format_Fixed(single(shown_.latitude), 4); });
  write(Control_Id::txtLongitude, [&] { return Format_Fixed(single(shown_.longitude), 4); });
  write(Control_Id::txtGMT, [&] { return Format_Date(shown_.gmt.value_or(0)); });
  write(Control_Id::txtHeading, [&] { return Format_Single(shown_.direction.value_or(0)); });
  write(Control_Id::text_speed, [&] { return Format_Single(shown_.speed.value_or(0)); });
}

void Receiver_Window::Show_Poor_Signal() {
  for (Control_Id id : {Control_Id::txtLatitude, Control_Id::txtLongitude, Control_Id::txtGMT,
                        Control_Id::txtHeading})
    At(id).Set_Text("Poor Signal");
  At(Control_Id::text_Locked).Set_Text("No");
  At(Control_Id::text_speed).Set_Text("Poor Signal");
}

void Receiver_Window::Show_No_Data() {
  for (Control_Id id : {Control_Id::txtLatitude, Control_Id::txtLongitude, Control_Id::txtGMT})
    At(id).Set_Text("No GPS Data");
  At(Control_Id::txtHeading).Set_Text("----");
  At(Control_Id::text_Locked).Set_Text("--");
  At(Control_Id::text_speed).Set_Text("----");
}

void Receiver_Window::Show_Port_State(std::int16_t port, bool open) {
  At(Control_Id::label_COM_ID).Set_Text("COM" + std::to_string(port) + ":");
  At(Control_Id::Button_Enable).Set_Visible(!open);
  At(Control_Id::Button_Disable).Set_Visible(open);
}

void Receiver_Window::Show_Sentence(std::string_view sentence) {
  // Every framed sentence replaces what the user may have typed into the box.
  At(Control_Id::LastSentence).Set_Text(sentence, /*always_tell_view=*/true);
}

}  // namespace morvek::detail
