#pragma once
// The seam between a GPS object's receiver window (a model that works without any
// display) and an on-screen view of it. The monitor library (morvek::monitor,
// morvek/monitor.hpp) plugs a real window in here; a host may plug in its own.
//
// The model calls the view synchronously on the window's thread after each change; the
// view reads the new value from the control it is told about. The model owns its view
// and destroys it when the window ends (its GPS object released).

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "morvek/export.hpp"

namespace morvek {

enum class Control_Kind { Frame, Label, Text_Box, Push_Button };

// A rectangle in twips (1/1440 inch; 15 twips make one pixel at 96 dpi), relative to the
// parent's client area.
struct Twip_Rect {
  int left, top, width, height;
};

// One control of the receiver window as a view sees it.
class MORVEK_EXPORT Window_Control {
 public:
  virtual ~Window_Control() = default;
  virtual Control_Kind Kind() const noexcept = 0;
  // The form name ("txtLatitude", "Button_Enable", ...).
  virtual const std::string& Name() const noexcept = 0;
  // The parent control's name, or "" when the parent is the window itself.
  virtual const std::string& Parent() const noexcept = 0;
  virtual Twip_Rect Rect() const noexcept = 0;
  virtual int Tab_Index() const noexcept = 0;
  // Bold controls use a bold 9.75-point font, the others the window's default font.
  virtual bool Bold() const noexcept = 0;
  // The caption of a frame, label or button (with its "&" access-key marker), or the
  // text of the text box.
  virtual const std::string& Text() const = 0;
  virtual bool Visible() const noexcept = 0;
  // The user pressed this push button (nothing for other kinds).
  virtual void Click() = 0;
};

// The receiver window as a view sees it.
class MORVEK_EXPORT Window_Model {
 public:
  // Client area in twips.
  static constexpr int Client_Width = 11565;
  static constexpr int Client_Height = 2115;

  virtual ~Window_Model() = default;
  virtual const std::string& Caption() const noexcept = 0;
  // The controls in the order the window declares them.
  virtual std::size_t Control_Count() const noexcept = 0;
  virtual Window_Control& Control_At(std::size_t index) const = 0;
  // The window manager's close request: refused, the window is hidden and stays loaded.
  virtual void Request_Close() = 0;
};

// An on-screen view of one receiver window.
class MORVEK_EXPORT Window_View {
 public:
  virtual ~Window_View() = default;
  // A control's text or visibility changed.
  virtual void Control_Changed(const Window_Control& control) = 0;
  // Show_GUI (true), or Hide_GUI / a close request (false).
  virtual void Window_Visibility_Changed(bool visible) = 0;
};

// Makes a view for a window, or returns nullptr (for example when no display can be
// opened): the window then stays model-only. Called by Show_GUI while the window has no
// view, so a later Show_GUI tries again. One factory per process (any thread may set it);
// nullptr removes it.
using Window_View_Factory = std::function<std::unique_ptr<Window_View>(Window_Model&)>;
MORVEK_EXPORT void Set_Window_View_Factory(Window_View_Factory factory);
MORVEK_EXPORT Window_View_Factory Current_Window_View_Factory();

}  // namespace morvek
