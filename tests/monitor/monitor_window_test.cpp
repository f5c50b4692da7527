// The monitor window on a real X server (Xvfb, started here): its layout, the port buttons
// and access keys pressed through real X events, the window manager's close request,
// typing into the sentence box, the toolkit's thread, and screenshots of what it shows.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "monitor/monitor_display.hpp"
#include "monitor/monitor_widgets.hpp"
#include "monitor/monitor_window.hpp"
#include "morvek/gps.hpp"
#include "morvek/message_loop.hpp"
#include "morvek/monitor.hpp"
#include "morvek/object.hpp"
#include "morvek/serial_ports.hpp"
#include "receiver/receiver_fixture.hpp"
#include "receiver/receiver_window.hpp"
#include "support/pty_pair.hpp"

// Last: Xlib defines macros (None, Bool, Status, ...) that must not meet the headers above.
#include "monitor/monitor_x_server.hpp"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

namespace morvek {
namespace {

using namespace std::chrono_literals;
using detail::Control;
using detail::Receiver_Window;
using test::Scoped_Env;
using test::Shell;
using test::X_Connection;
using test::Xvfb_Server;

constexpr const char* Sentence_A =
    "$GPRMC,081836,A,3751.65,S,14507.36,E,000.0,360.0,130998,011.3,E*62";
constexpr const char* Sentence_B =
    "$GPRMC,225446,A,4916.45,N,12311.12,W,000.5,054.7,191194,020.3,E*68";
constexpr const char* Sentence_C =
    "$GPRMC,101010,A,5130.00,N,00007.50,W,010.0,090.0,020305,000.0,E*6A";

// Shows a receiver window through a Morvek.GPS object where no display can be used.
// Meaningful only before the toolkit opened a display in this process.
TEST(Monitor_Without_Display, ShowAndHideChangeOnlyTheModel) {
  if (fl_display != nullptr) GTEST_SKIP() << "the toolkit already holds a display in this process";
  // No display named at all, and one that names a server nobody runs.
  for (const char* display : {static_cast<const char*>(nullptr), ":7391"}) {
    SCOPED_TRACE(display ? display : "(unset)");
    Scoped_Env env("DISPLAY", display);
    Object_Ref gps = Create_Object("Morvek.GPS");
    auto model = Receiver_Window_Of(gps).As<Receiver_Window>();
    gps.Call("Show_GUI");
    EXPECT_TRUE(model->Visible());
    EXPECT_EQ(detail::Monitor_Window_Of(*model), nullptr);
    EXPECT_EQ(Message_Loop::Current().Current_Wait_Step(), nullptr);
    gps.Call("Hide_GUI");
    EXPECT_FALSE(model->Visible());
    EXPECT_EQ(fl_display, nullptr);
  }
}

bool Run_Loop_Until(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5s) {
  return Message_Loop::Current().Run_Until(done, timeout);
}

// Every widget of a window, depth first.
void Collect_Widgets(Fl_Widget* widget, std::vector<Fl_Widget*>& out) {
  out.push_back(widget);
  if (Fl_Group* group = widget->as_group())
    for (int i = 0; i < group->children(); ++i) Collect_Widgets(group->child(i), out);
}

// Opens the toolkit's display and the fonts the monitor draws with. Fontconfig and Xft
// leak a few blocks for the font configuration and for each font FLTK opens (once per
// font and size for the life of the process); opening them here, with the leak checker
// looking away, keeps that out of the sanitizer build's report.
bool Open_Display_And_Fonts() {
  if (!detail::Monitor_Display_Ready()) return false;
#if defined(__SANITIZE_ADDRESS__)
  __lsan::ScopedDisabler not_leaks;
#endif
  for (auto [font, size] : {std::pair{detail::Default_Font, detail::Default_Font_Size},
                            std::pair{detail::Bold_Font, detail::Bold_Font_Size},
                            std::pair{FL_HELVETICA, FL_NORMAL_SIZE}})
    fl_font(font, size);
  // The date label tries the bold font in smaller sizes until its longest text fits.
  detail::Fitting_Label_Size(detail::Bold_Font, detail::Bold_Font_Size, detail::Widest_Gmt_Texts(),
                             0);
  return true;
}

class Monitor_Window_Test : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new Xvfb_Server;
    if (server_->Name().empty()) return;
    display_env_ = new Scoped_Env("DISPLAY", server_->Name().c_str());
    display_ready_ = Open_Display_And_Fonts();
  }
  static void TearDownTestSuite() {
    delete display_env_;
    display_env_ = nullptr;
    delete server_;
    server_ = nullptr;
  }

  void SetUp() override {
    if (server_->Name().empty())
      GTEST_SKIP() << "no X server could be started (is Xvfb installed?)";
    // The display opens at most once per process: a test before this suite may have used
    // (and lost) another server.
    ASSERT_TRUE(display_ready_) << "the toolkit could not use the server at " << server_->Name();
    Install_Monitor();  // another test may have replaced it
    ASSERT_TRUE(pty_.Ok());
    Serial_Ports::Assign(1, pty_.Slave_Path());
    gps_ = Create_Object("Morvek.GPS");
    model_ = Receiver_Window_Of(gps_).As<Receiver_Window>();
  }
  void TearDown() override {
    model_.reset();
    gps_ = Object_Ref();
    Serial_Ports::Clear();
  }

  // Shows the window and waits until the server has it mapped; returns its X id.
  Window Show_And_Find() {
    gps_.Call("Show_GUI");
    Fl_Window* window = detail::Monitor_Window_Of(*model_);
    EXPECT_NE(window, nullptr);
    if (window == nullptr) return 0;
    Run_Loop_Until([&] { return window->shown() && window->visible(); });
    // Found by its caption, as a user would see it.
    std::optional<std::string> id =
        Shell("xdotool search --sync --onlyvisible --name '^GPS Monitor$' | head -n 1");
    EXPECT_TRUE(id.has_value());
    if (!id) return 0;
    Window xid = std::stoul(*id);
    EXPECT_EQ(xid, fl_xid(window));
    return xid;
  }

  Fl_Window* Fltk_Window() const { return detail::Monitor_Window_Of(*model_); }
  const Control& Model_Control(const char* name) const { return *model_->Find_Control(name); }

  // The widget that shows a control (each widget carries its control as user data).
  Fl_Widget* Widget(const char* name) const {
    std::vector<Fl_Widget*> widgets;
    Collect_Widgets(Fltk_Window(), widgets);
    for (Fl_Widget* widget : widgets)
      if (widget->user_data() == static_cast<const Window_Control*>(&Model_Control(name)))
        return widget;
    ADD_FAILURE() << "no widget for " << name;
    return nullptr;
  }
  std::string Sentence_Box() const {
    return static_cast<Fl_Input*>(Widget("LastSentence"))->value();
  }
  bool Button_Shown(const char* name) const { return Widget(name)->visible() != 0; }

  // Sends X input through xdotool and runs the loop until `done`.
  bool Xdotool(const std::string& args, const std::function<bool()>& done) {
    if (!Shell("xdotool " + args)) {
      ADD_FAILURE() << "xdotool " << args << " failed";
      return false;
    }
    return Run_Loop_Until(done);
  }
  std::string Focused(Window xid) const {
    return "windowfocus --sync " + std::to_string(xid) + " ";
  }
  // The centre of a control in window coordinates.
  std::string Centre_Of(const char* name) const {
    Fl_Widget* w = Widget(name);
    return std::to_string(w->x() + w->w() / 2) + " " + std::to_string(w->y() + w->h() / 2);
  }

  bool Send(const char* sentence) { return pty_.Write(std::string(sentence) + "\r\n"); }

  // Saves the window's image under the build tree's artifacts/.
  static void Screenshot(Window xid, const std::string& file) {
    std::filesystem::path dir = std::filesystem::path(MORVEK_BINARY_DIR) / "artifacts";
    std::filesystem::create_directories(dir);
    std::filesystem::path path = dir / file;
    std::filesystem::remove(path);
    ASSERT_TRUE(Shell("import -window " + std::to_string(xid) + " " + path.string()));
    EXPECT_GT(std::filesystem::file_size(path), 0u);
  }

  static Xvfb_Server* server_;
  static Scoped_Env* display_env_;
  static bool display_ready_;
  test::Pty_Pair pty_;
  Object_Ref gps_;
  std::shared_ptr<Receiver_Window> model_;
};

Xvfb_Server* Monitor_Window_Test::server_ = nullptr;
Scoped_Env* Monitor_Window_Test::display_env_ = nullptr;
bool Monitor_Window_Test::display_ready_ = false;

struct Pixel_Rect {
  const char* control;
  int x, y, w, h;  // window-relative pixels
};

TEST_F(Monitor_Window_Test, ShowsTheModelsLayoutFontsCaptionAndIcon) {
  Window xid = Show_And_Find();
  ASSERT_NE(xid, 0u);
  Fl_Window* window = Fltk_Window();
  EXPECT_EQ(window->w(), 771);
  EXPECT_EQ(window->h(), 141);
  EXPECT_EQ(Shell("xdotool getwindowname " + std::to_string(xid)), "GPS Monitor");

  X_Connection x;
  ASSERT_NE(x.Get(), nullptr);
  XWindowAttributes attributes{};
  ASSERT_TRUE(XGetWindowAttributes(x.Get(), xid, &attributes));
  EXPECT_EQ(attributes.width, 771);
  EXPECT_EQ(attributes.height, 141);
  EXPECT_EQ(x.Icon_Size(xid), std::make_pair(32ul, 32ul));

  // Twips over 15, children offset by their frame.
  const Pixel_Rect expected[] = {
      {"Position", 8, 8, 561, 65},
      {"txtLatitude", 88, 32, 97, 17},
      {"txtGMT", 384, 32, 168, 17},
      {"text_Locked", 384, 48, 65, 17},
      {"framePort", 584, 8, 177, 65},
      {"label_COM_ID", 592, 32, 57, 17},
      {"Button_Enable", 664, 32, 73, 25},
      {"Button_Disable", 664, 32, 73, 25},
      {"Label_last_message", 8, 80, 113, 17},
      {"LastSentence", 8, 104, 513, 25},
      {"Button_HideGUI", 608, 104, 137, 25},
  };
  for (const Pixel_Rect& r : expected) {
    SCOPED_TRACE(r.control);
    Fl_Widget* w = Widget(r.control);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ((std::vector<int>{w->x(), w->y(), w->w(), w->h()}),
              (std::vector<int>{r.x, r.y, r.w, r.h}));
  }

  // Every control has its widget, of its kind, nested in its frame, in its font, with the
  // model's text.
  for (const std::shared_ptr<Control>& control : model_->Controls()) {
    SCOPED_TRACE(control->Name());
    Fl_Widget* w = Widget(control->Name().c_str());
    ASSERT_NE(w, nullptr);
    std::string parent = control->Parent();
    EXPECT_EQ(w->parent(), parent.empty() ? window : Widget(parent.c_str()));
    EXPECT_EQ(w->labelfont(), control->Bold() ? FL_HELVETICA_BOLD : FL_HELVETICA);
    if (control->Bold() && control->Name() != "txtGMT") {
      EXPECT_EQ(w->labelsize(), 13);
    }
    switch (control->Kind()) {
      case Control_Kind::Frame:
        EXPECT_NE(w->as_group(), nullptr);
        EXPECT_EQ(w->box(), FL_ENGRAVED_FRAME);
        break;
      case Control_Kind::Label:
        EXPECT_NE(dynamic_cast<Fl_Box*>(w), nullptr);
        break;
      case Control_Kind::Text_Box:
        EXPECT_NE(dynamic_cast<Fl_Input*>(w), nullptr);
        break;
      case Control_Kind::Push_Button:
        EXPECT_NE(dynamic_cast<Fl_Button*>(w), nullptr);
        break;
    }
    if (control->Kind() == Control_Kind::Text_Box) {
      EXPECT_EQ(Sentence_Box(), "No Data");
    } else {
      EXPECT_STREQ(w->label(), control->Text().c_str());
    }
  }
  // A new receiver: the values of a new reading, port 1, the Enable button.
  EXPECT_STREQ(Widget("text_Locked")->label(), "Yes");
  EXPECT_STREQ(Widget("txtLatitude")->label(), " 0.0000");
  EXPECT_STREQ(Widget("label_COM_ID")->label(), "COM1:");
  EXPECT_TRUE(Button_Shown("Button_Enable"));
  EXPECT_FALSE(Button_Shown("Button_Disable"));

  // Keyboard focus follows the tab order: the sentence box, Hide, then the port button.
  EXPECT_TRUE(Xdotool(Focused(xid), [&] { return Fl::focus() == Widget("LastSentence"); }));
  EXPECT_TRUE(
      Xdotool(Focused(xid) + "key Tab", [&] { return Fl::focus() == Widget("Button_HideGUI"); }));
  EXPECT_TRUE(
      Xdotool(Focused(xid) + "key Tab", [&] { return Fl::focus() == Widget("Button_Enable"); }));

  // A host's caption is shown as it stands, "@" included (FLTK would draw a symbol).
  Receiver_Window_Of(gps_).Get("lblLat").To_Object().Put("Caption", Variant(std::string("N@1")));
  EXPECT_STREQ(Widget("lblLat")->label(), "N@@1");
}

TEST_F(Monitor_Window_Test, ButtonsAccessKeysAndCloseRequestsDriveTheModel) {
  Window xid = Show_And_Find();
  ASSERT_NE(xid, 0u);

  // Enable with the mouse: the port opens and the Disable button takes Enable's place.
  ASSERT_TRUE(Xdotool(
      "mousemove --window " + std::to_string(xid) + " " + Centre_Of("Button_Enable") + " click 1",
      [&] { return model_->Port_Open(); }));
  Run_Loop_Until([&] { return Button_Shown("Button_Disable"); }, 1s);
  EXPECT_FALSE(Button_Shown("Button_Enable"));
  EXPECT_TRUE(Button_Shown("Button_Disable"));

  // Sentences show one after another.
  for (const char* sentence : {Sentence_A, Sentence_B}) {
    ASSERT_TRUE(Send(sentence));
    EXPECT_TRUE(Run_Loop_Until([&] { return Sentence_Box() == sentence; })) << sentence;
  }
  EXPECT_STREQ(Widget("txtLatitude")->label(), " 49.2742");
  EXPECT_STREQ(Widget("txtLongitude")->label(), "-123.1853");
  EXPECT_STREQ(Widget("txtHeading")->label(), "54.7");
  // The long afternoon date fits its label whole, "PM" included, in a legible size.
  Fl_Widget* gmt = Widget("txtGMT");
  EXPECT_STREQ(gmt->label(), "11/19/1994 10:54:46 PM");
  fl_font(gmt->labelfont(), gmt->labelsize());
  EXPECT_LE(fl_width(gmt->label()), gmt->w() - 6);
  EXPECT_GE(gmt->labelsize(), 10);
  Screenshot(xid, "monitor.png");

  // Alt+H hides the window; it stays loaded, the port stays open.
  ASSERT_TRUE(Xdotool(Focused(xid) + "key alt+h", [&] { return !model_->Visible(); }));
  EXPECT_FALSE(Fltk_Window()->shown());
  EXPECT_TRUE(model_->Loaded());
  EXPECT_TRUE(model_->Port_Open());

  // Hidden, it keeps following the receiver, and shows the latest state at once.
  ASSERT_TRUE(Send(Sentence_C));
  ASSERT_TRUE(Run_Loop_Until([&] { return Model_Control("LastSentence").Text() == Sentence_C; }));
  gps_.Call("Show_GUI");
  EXPECT_EQ(Sentence_Box(), Sentence_C);
  EXPECT_STREQ(Widget("txtLatitude")->label(), Model_Control("txtLatitude").Text().c_str());

  // The window manager's close request is refused: the window is hidden, nothing closes.
  xid = Show_And_Find();
  ASSERT_NE(xid, 0u);
  X_Connection x;
  ASSERT_NE(x.Get(), nullptr);
  x.Send_Delete_Window(xid);
  EXPECT_TRUE(Run_Loop_Until([&] { return !model_->Visible(); }));
  EXPECT_FALSE(Fltk_Window()->shown());
  EXPECT_TRUE(model_->Port_Open());

  // Escape is a close request too.
  xid = Show_And_Find();
  ASSERT_NE(xid, 0u);
  EXPECT_TRUE(Xdotool(Focused(xid) + "key Escape", [&] { return !model_->Visible(); }));

  // Alt+D presses the Disable button: the port closes and Enable shows again.
  xid = Show_And_Find();
  ASSERT_NE(xid, 0u);
  EXPECT_TRUE(Xdotool(Focused(xid) + "key alt+d", [&] { return !model_->Port_Open(); }));
  Run_Loop_Until([&] { return Button_Shown("Button_Enable"); }, 1s);
  EXPECT_TRUE(Button_Shown("Button_Enable"));
  EXPECT_FALSE(Button_Shown("Button_Disable"));
  EXPECT_TRUE(model_->Visible());

  // Alt+E, now that Enable shows, opens the port again.
  EXPECT_TRUE(Xdotool(Focused(xid) + "key alt+e", [&] { return model_->Port_Open(); }));
}

TEST_F(Monitor_Window_Test, TypedTextIsNeverReadAndTheNextSentenceReplacesIt) {
  Window xid = Show_And_Find();
  ASSERT_NE(xid, 0u);
  gps_.Call("Enable");
  ASSERT_TRUE(Send(Sentence_A));
  ASSERT_TRUE(Run_Loop_Until([&] { return Sentence_Box() == Sentence_A; }));

  ASSERT_TRUE(Xdotool("mousemove --window " + std::to_string(xid) + " " +
                          Centre_Of("LastSentence") + " click 1 type XYZ",
                      [&] { return Sentence_Box().find("XYZ") != std::string::npos; }));
  EXPECT_EQ(Model_Control("LastSentence").Text(), Sentence_A);
  std::string latitude = Model_Control("txtLatitude").Text();

  ASSERT_TRUE(Send(Sentence_B));
  EXPECT_TRUE(Run_Loop_Until([&] { return Sentence_Box() == Sentence_B; }));
  EXPECT_NE(Model_Control("txtLatitude").Text(), latitude);
}

TEST_F(Monitor_Window_Test, SimulatorFixShowsOnTheHeartbeat) {
  Manual_Clock clock;
  Message_Loop::Use_Clock(&clock);
  Window xid = Show_And_Find();
  ASSERT_NE(xid, 0u);
  gps_.Put("Mode", Variant(std::int32_t{GPS_MODE_SIMULATOR}));
  clock.Advance(15.0);
  Run_Loop_Until([] { return false; }, 300ms);  // lets the server take the redraw
  std::vector<std::string> shown;
  for (const char* name :
       {"txtLatitude", "txtLongitude", "txtGMT", "txtHeading", "text_Locked", "text_speed"})
    shown.push_back(Widget(name)->label());
  EXPECT_EQ(shown, test::Simulator_Labels);
  Screenshot(xid, "monitor_simulator.png");
  model_.reset();
  gps_ = Object_Ref();
  Message_Loop::Use_Clock(nullptr);
}

TEST_F(Monitor_Window_Test, TheToolkitRunsInTheLoopOfItsThreadUntilTheLastWindowGoes) {
  Message_Loop& loop = Message_Loop::Current();
  EXPECT_EQ(loop.Current_Wait_Step(), nullptr);
  ASSERT_NE(Show_And_Find(), 0u);
  EXPECT_NE(loop.Current_Wait_Step(), nullptr);

  // A second window on the same thread gets its own view.
  Object_Ref second = Create_Object("Morvek.GPS");
  auto second_model = Receiver_Window_Of(second).As<Receiver_Window>();
  second.Call("Show_GUI");
  EXPECT_NE(detail::Monitor_Window_Of(*second_model), nullptr);

  // Another thread may not touch the toolkit: its window stays model-only.
  bool other_visible = false, other_has_view = true;
  std::thread other([&] {
    Object_Ref gps = Create_Object("Morvek.GPS");
    auto model = Receiver_Window_Of(gps).As<Receiver_Window>();
    gps.Call("Show_GUI");
    other_visible = model->Visible();
    other_has_view = detail::Monitor_Window_Of(*model) != nullptr;
  });
  other.join();
  EXPECT_TRUE(other_visible);
  EXPECT_FALSE(other_has_view);

  second_model.reset();
  second = Object_Ref();
  EXPECT_NE(loop.Current_Wait_Step(), nullptr);
  model_.reset();
  gps_ = Object_Ref();
  EXPECT_EQ(loop.Current_Wait_Step(), nullptr);
  EXPECT_EQ(Fl::first_window(), nullptr);
}

}  // namespace
}  // namespace morvek
