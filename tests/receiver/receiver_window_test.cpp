// The window model: its controls, showing and hiding, the buttons, by-name access, and
// the hook through which an on-screen view follows the model.

#include "receiver/receiver_window.hpp"

#include <gtest/gtest.h>

#include "morvek/error.hpp"
#include "morvek/gps.hpp"
#include "morvek/serial_ports.hpp"
#include "receiver/receiver_fixture.hpp"
#include "support/pty_pair.hpp"

namespace morvek::test {
namespace {

TEST(Receiver_Window_Model, ControlsFollowTheLayoutTableAndAreHiddenUntilShown) {
  auto window = detail::Receiver_Window::Create();
  // A reference into the window, which has to stay alive while it is used.
  const auto& controls = window->Controls();
  ASSERT_EQ(controls.size(), 20u);
  EXPECT_EQ(controls.front()->Name(), "Position");
  EXPECT_EQ(controls.back()->Name(), "Button_HideGUI");
  auto latitude = window->Find_Control("TXTLATITUDE");  // letter case ignored
  ASSERT_TRUE(latitude);
  EXPECT_EQ(latitude->Kind(), Control_Kind::Label);
  EXPECT_EQ(latitude->Parent(), "Position");
  EXPECT_EQ(latitude->Text(), "Unknown");
  EXPECT_TRUE(latitude->Bold());
  EXPECT_EQ(latitude->Tab_Index(), 10);
  auto r = latitude->Rect();
  EXPECT_EQ((std::vector<int>{r.left, r.top, r.width, r.height}),
            (std::vector<int>{1200, 360, 1455, 255}));
  auto box = window->Find_Control("LastSentence");
  EXPECT_EQ(box->Kind(), Control_Kind::Text_Box);
  // An empty parent means that the control sits directly on the window, not inside a frame such as
  // "Position".
  EXPECT_EQ(box->Parent(), "");
  EXPECT_EQ(window->Find_Control("Button_Enable")->Text(), "&Enable");
  EXPECT_EQ(window->Caption(), "GPS Monitor");
  EXPECT_FALSE(window->Visible());
  EXPECT_FALSE(window->Loaded());  // neither lookup loads it
}

class Window_By_Name : public Receiver_Fixture {};

TEST_F(Window_By_Name, ControlsAndWindowMembersAreReachableByName) {
  Object_Ref window(window_);
  Object_Ref locked = window.Get("text_Locked").To_Object();
  EXPECT_EQ(locked.Get("Caption").To_String(), "Yes");
  EXPECT_THROW(locked.Get("Text"), Error);  // a label has no Text
  EXPECT_EQ(window.Get("LastSentence").To_Object().Get("Text").To_String(), "No Data");
  EXPECT_EQ(window.Get("Caption").To_String(), "GPS Monitor");
  // Loading alone does not show the window.
  EXPECT_FALSE(window.Get("Visible").To_Boolean());
  EXPECT_THROW(window.Get("txtNoSuchControl"), Error);
}

TEST_F(Window_By_Name, CloseRequestHidesAndShowGuiShowsAgainWithoutEvents) {
  Object_Ref window(window_);
  window.Call("Show_GUI");
  EXPECT_TRUE(window_->Visible());
  // A close request only hides: the window stays loaded and goes on decoding.
  window.Call("Request_Close");
  EXPECT_FALSE(window_->Visible());
  EXPECT_TRUE(window_->Loaded());
  window_->Parse_Sentence(Simulator);  // keeps working while hidden
  window.Call("Show_GUI");
  EXPECT_EQ(Value_Labels(), Simulator_Labels);
  // The one event comes from the sentence; showing, hiding and the close request raised none.
  EXPECT_EQ(events_, std::vector<std::string>{"NewReading"});
}

TEST_F(Window_By_Name, ButtonsRunEnableDisableAndHide) {
  Object_Ref window(window_);
  window.Call("Show_GUI");
  window.Get("Button_HideGUI").To_Object().Call("Click");
  EXPECT_FALSE(window_->Visible());
  // A port that cannot be opened: Enable fails quietly and the button stays.
  Serial_Ports::Assign(1, "/nonexistent/ttyS0");
  window.Get("Button_Enable").To_Object().Call("Click");
  EXPECT_TRUE(Shown("Button_Enable"));
  EXPECT_FALSE(Shown("Button_Disable"));
  Pty_Pair pty;
  ASSERT_TRUE(pty.Ok());
  Serial_Ports::Assign(1, pty.Slave_Path());
  // The assignment is looked up when the button is clicked, so the same port that failed above now
  // opens on the pseudo-terminal. Only a successful open swaps Enable for Disable.
  window.Get("Button_Enable").To_Object().Call("Click");
  EXPECT_FALSE(Shown("Button_Enable"));
  EXPECT_TRUE(Shown("Button_Disable"));
  window.Get("Button_Disable").To_Object().Call("Click");
  EXPECT_FALSE(window_->Port_Open());
  EXPECT_TRUE(Shown("Button_Enable"));
  // Port assignments belong to the process, not to the window, and would otherwise carry over into
  // later tests.
  Serial_Ports::Clear(1);
  EXPECT_THROW(window.Get("txtGMT").To_Object().Call("Click"), Error);  // not a button
}

TEST(Receiver_Window_Model, TouchingAControlByNameLoadsTheWindow) {
  Manual_Clock clock;
  Message_Loop::Use_Clock(&clock);
  auto gps = GPS::Create();
  Object_Ref window = Receiver_Window_Of(Object_Ref(gps));
  auto model = window.As<detail::Receiver_Window>();
  // Finding the window and the control from C++ loads nothing; reading the caption by name on the
  // next lines is what triggers the load.
  auto label = model->Find_Control("txtGMT");
  EXPECT_FALSE(model->Loaded());
  EXPECT_EQ(Object_Ref(label).Get("Caption").To_String(), "1/1/2001");
  EXPECT_TRUE(model->Loaded());
  gps.reset();
  // A control kept beyond its window still answers, and loads nothing.
  EXPECT_EQ(Object_Ref(label).Get("Caption").To_String(), "1/1/2001");
  Message_Loop::Use_Clock(nullptr);
}

// A view that records what the model told it.
struct Recording_View : Window_View {
  // The log is held by reference and has to outlive the view, because the destructor still writes
  // to it.
  explicit Recording_View(std::vector<std::string>& log) : log(log) { log.push_back("created"); }
  ~Recording_View() override { log.push_back("destroyed"); }
  void Control_Changed(const Window_Control& c) override {
    // For a push button the log notes whether it is shown, since Enable and Disable swap places;
    // for other controls it notes the text.
    log.push_back(
        c.Name() + "=" +
        (c.Kind() == Control_Kind::Push_Button ? (c.Visible() ? "shown" : "hidden") : c.Text()));
  }
  void Window_Visibility_Changed(bool visible) override {
    log.push_back(visible ? "visible" : "hidden");
  }
  std::vector<std::string>& log;
};

TEST(Receiver_Window_View, TheFactoryMakesOneViewAtShowGuiThatFollowsTheModel) {
  Manual_Clock clock;
  Message_Loop::Use_Clock(&clock);
  std::vector<std::string> log;
  int factory_calls = 0;
  // The factory is shared by all windows, so the installed one is kept here and put back before
  // the test ends.
  Window_View_Factory installed = Current_Window_View_Factory();
  Set_Window_View_Factory([&](Window_Model& w) -> std::unique_ptr<Window_View> {
    ++factory_calls;
    // The model must already be loaded when the factory runs, so that a new view can read finished
    // controls.
    EXPECT_TRUE(dynamic_cast<detail::Receiver_Window&>(w).Loaded());
    // Returning null is allowed: the window goes on without a view, and the next Show_GUI asks the
    // factory again.
    if (factory_calls == 1) return nullptr;  // no display this time
    return std::make_unique<Recording_View>(log);
  });
  auto gps = GPS::Create();
  gps->Show_GUI();
  EXPECT_TRUE(log.empty());
  gps->Show_GUI();  // tries again
  gps->Hide_GUI();
  // The view from the second call survives being hidden and is used again, which is why the
  // factory count stays at 2.
  gps->Show_GUI();
  auto window = Receiver_Window_Of(Object_Ref(gps)).As<detail::Receiver_Window>();
  window->Parse_Sentence("$GPRMC,000001,V,,,,,,,010101,,");
  window->Parse_Sentence("$GPRMC,000001,V,,,,,,,010101,,");  // no change: nothing told
  // The local window pointer still holds the model here, yet the log ends with "hidden" and
  // "destroyed". Releasing the GPS therefore takes the view down at once and does not wait for the
  // last reference to the window.
  gps.reset();
  Set_Window_View_Factory(installed);
  Message_Loop::Use_Clock(nullptr);
  EXPECT_EQ(factory_calls, 2);
  EXPECT_EQ(log, (std::vector<std::string>{
                     "created", "visible", "hidden", "visible", "txtLatitude=Poor Signal",
                     "txtLongitude=Poor Signal", "txtGMT=Poor Signal", "txtHeading=Poor Signal",
                     "text_Locked=No", "text_speed=Poor Signal", "hidden", "destroyed"}));
}

}  // namespace
}  // namespace morvek::test
