// The value labels of a window without a view are written when they are read, not at
// every fix: whoever reads them (a host, a view made later, a label kept beyond its
// window) sees exactly the text the fix would have written at once. And the status the
// decoder tests is the window's own, not the lock label's text.

#include <gtest/gtest.h>

#include "common/text_forms.hpp"
#include "morvek/gps.hpp"
#include "morvek/regional_settings.hpp"
#include "receiver/receiver_fixture.hpp"

namespace morvek::test {
namespace {

using Display_Labels = Receiver_Fixture;

const char* Fix_A = "$GPRMC,010203,A,4807.038,N,01131.000,E,22.4,84.4,230394,,";
const char* Fix_B = "$GPRMC,235959,A,3345.8012,S,15112.1049,E,0.5,359.9,311299,,";
// Status A, but the course is unreadable: position and speed are stored, nothing shown.
const char* Broken_C = "$GPRMC,111111,A,1111.111,N,02222.222,W,9.9,x,010120,,";

// The six labels as the display writes them for a reading's values, in these settings.
std::vector<std::string> Labels_For(float latitude, float longitude, double gmt, float direction,
                                    float speed) {
  return {" " + detail::Format_Fixed(latitude, 4),
          detail::Format_Fixed(longitude, 4),
          detail::Format_Date(gmt),
          detail::Format_Single(direction),
          "Yes",
          detail::Format_Single(speed)};
}

TEST_F(Display_Labels, ReadAfterSeveralFixesTheyShowTheLastShownFix) {
  window_->Parse_Sentence(Fix_A);
  window_->Parse_Sentence(Fix_B);
  const GPS_Reading& r = Reading();
  std::vector<std::string> b =
      Labels_For(r.Latitude(), r.Longitude(), r.GMT(), r.Direction(), r.Speed());
  // A sentence that fails after storing its position does not refresh the display.
  window_->Parse_Sentence(Broken_C);
  ASSERT_EQ(Reading().Speed(), 9.9f);
  EXPECT_EQ(Value_Labels(), b);
  EXPECT_EQ(b[0], " -33.7634");
  EXPECT_EQ(b[2], "12/31/1999 11:59:59 PM");
  EXPECT_EQ(events_, (std::vector<std::string>{"NewReading", "NewReading"}));
}

TEST_F(Display_Labels, TheyKeepTheRegionalSettingsOfTheFix) {
  window_->Parse_Sentence(Fix_B);
  std::vector<std::string> us = Value_Labels();
  window_->Parse_Sentence(Fix_A);
  Regional_Settings german;
  german.decimal_separator = ",";
  german.short_date_pattern = "dd.MM.yyyy";
  german.long_time_pattern = "HH:mm:ss";
  Regional_Settings::Set(german);
  std::vector<std::string> read_later = Value_Labels();  // written in the settings of the fix
  window_->Parse_Sentence(Fix_B);
  std::vector<std::string> german_labels = Value_Labels();
  Regional_Settings::Set(Regional_Settings::US_English());
  EXPECT_EQ(read_later[0], " 48.1173");
  EXPECT_EQ(read_later[2], "3/23/1994 1:02:03 AM");
  EXPECT_EQ(german_labels[0], " -33,7634");
  EXPECT_EQ(german_labels[2], "31.12.1999 23:59:59");
  EXPECT_EQ(Regional_Settings::Current().decimal_separator, ".");
  EXPECT_EQ(us[0], " -33.7634");
}

TEST_F(Display_Labels, AHostsTextStandsUntilTheNextFix) {
  window_->Parse_Sentence(Fix_A);
  Object_Ref latitude = Object_Ref(window_).Get("txtLatitude").To_Object();
  latitude.Put("Caption", Variant("typed by the host"));
  EXPECT_EQ(Label("txtLatitude"), "typed by the host");
  EXPECT_EQ(Label("txtHeading"), "84.4");  // the others still come from the fix
  window_->Parse_Sentence(Fix_B);
  EXPECT_EQ(latitude.Get("Caption").To_String(), " -33.7634");
}

TEST_F(Display_Labels, ALabelKeptBeyondItsWindowShowsItsLastFix) {
  window_->Parse_Sentence(Fix_B);
  std::shared_ptr<detail::Control> gmt = window_->Find_Control("txtGMT");
  window_.reset();
  EXPECT_EQ(gmt->Text(), "12/31/1999 11:59:59 PM");
}

// A view that records every label it was told of, and what it read when it was made.
struct Label_View : Window_View {
  Label_View(Window_Model& model, std::vector<std::string>& log) : log(log) {
    for (std::size_t i = 0; i < model.Control_Count(); ++i)
      if (model.Control_At(i).Name() == "txtLatitude")
        log.push_back("made with " + model.Control_At(i).Text());
  }
  void Control_Changed(const Window_Control& c) override {
    log.push_back(c.Name() + "=" + c.Text());
  }
  void Window_Visibility_Changed(bool) override {}
  std::vector<std::string>& log;
};

TEST_F(Display_Labels, AViewMadeLaterReadsThemAndIsThenToldOfEveryChange) {
  window_->Parse_Sentence(Fix_A);
  std::vector<std::string> log;
  Window_View_Factory installed = Current_Window_View_Factory();
  Set_Window_View_Factory(
      [&](Window_Model& model) { return std::make_unique<Label_View>(model, log); });
  window_->Show_GUI();
  window_->Parse_Sentence(Fix_A);  // the same texts: nothing to tell
  window_->Parse_Sentence(Fix_B);
  window_->Hide_GUI();
  window_->Parse_Sentence(Fix_A);  // hidden, the view is still told
  Set_Window_View_Factory(installed);
  EXPECT_EQ(log, (std::vector<std::string>{
                     "made with  48.1173", "txtLatitude= -33.7634", "txtLongitude=151.2018",
                     "txtGMT=12/31/1999 11:59:59 PM", "txtHeading=359.9", "text_speed=0.5",
                     "txtLatitude= 48.1173", "txtLongitude=11.5167", "txtGMT=3/23/1994 1:02:03 AM",
                     "txtHeading=84.4", "text_speed=22.4"}));
}

TEST_F(Display_Labels, TheStatusIsTheWindowsOwnNotTheLockLabelsText) {
  const char* gga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47";
  EXPECT_EQ(window_->Status(), detail::Receiver_Status::Reading);
  // A host that writes "--" into the lock label shows a text; it does not report no data.
  Object_Ref(window_).Get("text_Locked").To_Object().Put("Caption", Variant("--"));
  window_->Parse_Sentence(gga);
  EXPECT_TRUE(events_.empty());
  clock_.Advance(75);
  EXPECT_EQ(window_->Status(), detail::Receiver_Status::No_Data);
  window_->Parse_Sentence(gga);
  EXPECT_EQ(window_->Status(), detail::Receiver_Status::Poor_Signal);
  EXPECT_EQ(events_, (std::vector<std::string>{"NoData", "Unlocked"}));
}

}  // namespace
}  // namespace morvek::test
