// The monitor view: builds the FLTK widgets from the model's controls, follows the
// model's changes and passes the user's actions back to it.

#include "monitor/monitor_window.hpp"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "monitor/monitor_display.hpp"
#include "monitor/monitor_icon.hpp"
#include "monitor/monitor_session.hpp"
#include "monitor/monitor_widgets.hpp"
#include "morvek/failure_hook.hpp"
#include "morvek/monitor.hpp"

namespace morvek::detail {
namespace {

class Monitor_View;

// Which model each view shows, for Monitor_Window_Of.
std::mutex views_mutex;
std::map<const Window_Model*, Monitor_View*>& Views() {
  static auto* views = new std::map<const Window_Model*, Monitor_View*>;
  return *views;
}

// Windows whose display went away: destroying them would talk to a server that is gone
// (which FLTK answers by ending the process), so they are kept, reachable, until exit.
std::vector<Fl_Window*>& Abandoned_Windows() {
  static auto* windows = new std::vector<Fl_Window*>;
  return *windows;
}

class Monitor_View final : public Window_View {
 public:
  explicit Monitor_View(Window_Model& model);
  ~Monitor_View() override;
  Monitor_View(const Monitor_View&) = delete;
  Monitor_View& operator=(const Monitor_View&) = delete;

  void Control_Changed(const Window_Control& control) override;
  void Window_Visibility_Changed(bool visible) override;
  Fl_Window* Window() const noexcept { return window_; }

 private:
  static Fl_Widget* Make_Widget(Window_Control& control, int x, int y, int w, int h);
  static void Show_Control(const Window_Control& control, Fl_Widget& widget);
  void Show_All();
  static void On_Close_Request(Fl_Widget* window, void* view);
  static void On_Button(Fl_Widget* button, void* control);

  Window_Model& model_;
  Fl_Double_Window* window_ = nullptr;  // owned
  std::vector<std::pair<const Window_Control*, Fl_Widget*>>
      widgets_;  // table order; owned by window_
};

Monitor_View::Monitor_View(Window_Model& model) : model_(model) {
  // Widgets join the current group when made; these are placed explicitly instead.
  Fl_Group* outer_group = Fl_Group::current();
  Fl_Group::current(nullptr);
  window_ = new Fl_Double_Window(Pixels_From_Twips(Window_Model::Client_Width),
                                 Pixels_From_Twips(Window_Model::Client_Height));
  window_->end();
  window_->copy_label(model.Caption().c_str());
  window_->xclass("Morvek");
  window_->icon(&Monitor_Icon());
  window_->callback(On_Close_Request, this);

  struct Placed {
    const Window_Control* control;
    Fl_Widget* widget;
    Fl_Group* parent;
  };
  std::vector<Placed> placed;
  std::map<std::string, Fl_Group*> frames;
  for (std::size_t i = 0; i < model.Control_Count(); ++i) {
    Window_Control* control = &model.Control_At(i);
    Fl_Group* parent = window_;
    int origin_x = 0, origin_y = 0;  // window-relative, as FLTK places every child
    if (auto frame = frames.find(control->Parent()); frame != frames.end()) {
      parent = frame->second;
      origin_x = parent->x();
      origin_y = parent->y();
    }
    Twip_Rect r = control->Rect();
    Fl_Widget* widget = Make_Widget(*control, origin_x + Pixels_From_Twips(r.left),
                                    origin_y + Pixels_From_Twips(r.top), Pixels_From_Twips(r.width),
                                    Pixels_From_Twips(r.height));
    if (control->Kind() == Control_Kind::Frame)
      frames[control->Name()] = static_cast<Fl_Group*>(widget);
    placed.push_back({control, widget, parent});
    widgets_.emplace_back(control, widget);
  }
  // Keyboard focus moves through a group's children in their order: add them in tab order.
  std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
    return a.control->Tab_Index() < b.control->Tab_Index();
  });
  for (const Placed& p : placed) p.parent->add(p.widget);
  Fl_Group::current(outer_group);

  Show_All();
  std::lock_guard lock(views_mutex);
  Views()[&model_] = this;
}

Monitor_View::~Monitor_View() {
  {
    std::lock_guard lock(views_mutex);
    Views().erase(&model_);
  }
  if (Monitor_Session::On_Toolkit_Thread() && Monitor_Display_Alive()) {
    window_->hide();
    if (Monitor_Session::Callback_Scope::Inside()) {
      Fl::delete_widget(window_);  // a callback of this window may still be running
    } else {
      delete window_;
    }
    Fl::flush();  // the loop may stop waiting through the toolkit: unmap it now
  } else {
    Abandoned_Windows().push_back(window_);
  }
  Monitor_Session::Detach_View();
}

Fl_Widget* Monitor_View::Make_Widget(Window_Control& control, int x, int y, int w, int h) {
  Fl_Widget* widget = nullptr;
  switch (control.Kind()) {
    case Control_Kind::Frame:
      widget = new Caption_Frame(x, y, w, h);
      break;
    case Control_Kind::Label: {
      // Opaque, so a shorter text leaves nothing of the longer one behind.
      auto* label = new Fl_Box(FL_FLAT_BOX, x, y, w, h, nullptr);
      label->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
      widget = label;
      break;
    }
    case Control_Kind::Text_Box: {
      // What the user types is never read; the model's text replaces it.
      auto* box = new Fl_Input(x, y, w, h);
      box->when(FL_WHEN_NEVER);
      box->textfont(Default_Font);
      box->textsize(Default_Font_Size);
      widget = box;
      break;
    }
    case Control_Kind::Push_Button:
      // The "&" letter of the caption is the access key (with or without Alt, as FLTK's
      // label shortcuts work); a hidden button takes no keys.
      widget = new Fl_Button(x, y, w, h);
      widget->callback(On_Button);
      break;
  }
  widget->labelfont(control.Bold() ? Bold_Font : Default_Font);
  widget->labelsize(control.Bold() ? Bold_Font_Size : Default_Font_Size);
  // The layout leaves the date label too narrow for a long date in the bold value font
  // ("11/19/1994 10:54:46 PM"): that label takes the largest size at which it fits.
  if (control.Name() == "txtGMT")
    widget->labelsize(Fitting_Label_Size(Bold_Font, Bold_Font_Size, Widest_Gmt_Texts(), w));
  widget->user_data(&control);  // the control each widget shows; the buttons' callback data
  return widget;
}

void Monitor_View::Show_Control(const Window_Control& control, Fl_Widget& widget) {
  if (control.Kind() == Control_Kind::Text_Box) {
    const std::string& text = control.Text();
    static_cast<Fl_Input&>(widget).value(text.data(), static_cast<int>(text.size()));
  } else {
    widget.copy_label(Label_From_Caption(control.Text()).c_str());
  }
  if (control.Visible()) {
    widget.show();
  } else {
    widget.hide();
  }
  widget.redraw();
}

void Monitor_View::Show_All() {
  for (auto& [control, widget] : widgets_) Show_Control(*control, *widget);
}

void Monitor_View::Control_Changed(const Window_Control& control) {
  // Widgets only note what to redraw; nothing reaches the display before the next flush.
  for (auto& [shown, widget] : widgets_) {
    if (shown == &control) {
      Show_Control(control, *widget);
      return;
    }
  }
}

void Monitor_View::Window_Visibility_Changed(bool visible) {
  if (!Monitor_Display_Alive()) return;
  // The widgets followed every change while hidden; the window shows them as they are.
  if (visible) {
    window_->show();
  } else {
    window_->hide();
  }
  Fl::flush();
}

void Monitor_View::On_Close_Request(Fl_Widget* /*window*/, void* view) {
  Monitor_Session::Callback_Scope scope;
  try {
    // Refused as a close: the model hides the window and keeps everything loaded.
    static_cast<Monitor_View*>(view)->model_.Request_Close();
  } catch (...) {
    // Nothing may leave a toolkit callback.
    Report_Failure(std::current_exception(), "Monitor.Close_Request");
  }
}

void Monitor_View::On_Button(Fl_Widget* /*button*/, void* control) {
  Monitor_Session::Callback_Scope scope;
  try {
    static_cast<Window_Control*>(control)->Click();
  } catch (...) {
    // Nothing may leave a toolkit callback; the port operations report nothing anyway.
    Report_Failure(std::current_exception(), "Monitor.Button");
  }
}

const struct Monitor_Registration {
  Monitor_Registration() { Install_Monitor(); }
} monitor_registration;

}  // namespace

std::unique_ptr<Window_View> Make_Monitor_View(Window_Model& model) {
  if (!Monitor_Session::Attach_View()) return nullptr;
  if (!Monitor_Display_Ready()) {
    Monitor_Session::Detach_View();
    return nullptr;
  }
  try {
    return std::make_unique<Monitor_View>(model);
  } catch (...) {
    // The window stays model-only, as without a display.
    Report_Failure(std::current_exception(), "Monitor.View");
    Monitor_Session::Detach_View();
    return nullptr;
  }
}

Fl_Window* Monitor_Window_Of(const Window_Model& model) {
  std::lock_guard lock(views_mutex);
  auto it = Views().find(&model);
  return it == Views().end() ? nullptr : it->second->Window();
}

}  // namespace morvek::detail

namespace morvek {

void Install_Monitor() { Set_Window_View_Factory(detail::Make_Monitor_View); }

}  // namespace morvek

extern "C" void morvek_install_monitor(void) { morvek::Install_Monitor(); }
