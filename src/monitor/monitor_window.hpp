#pragma once
// The on-screen monitor: an FLTK window "GPS Monitor" that mirrors a receiver window's
// controls (texts, which of the stacked port buttons shows, visibility) and hands the
// user's actions back to the model: the buttons press the model's buttons, and a close
// request (close box, window manager, Escape) becomes the model's Request_Close.
//
// Installed as the process's window view factory when the monitor library loads
// (Install_Monitor, morvek/monitor.hpp), so Show_GUI shows a real window wherever a
// display answers; without one the receiver window stays model-only. Thread rule: monitor windows
// live on the thread that drives the toolkit (monitor_session.hpp); that thread's Message_Loop runs
// the toolkit.

#include <memory>

#include "morvek/window_view.hpp"

class Fl_Window;

namespace morvek::detail {

// A monitor view for `model`, or nullptr when no display can be used or another thread
// already shows monitor windows.
std::unique_ptr<Window_View> Make_Monitor_View(Window_Model& model);

// The FLTK window that shows `model`, or nullptr when it has no monitor view. The window
// belongs to the view; use it on the toolkit's thread only.
Fl_Window* Monitor_Window_Of(const Window_Model& model);

}  // namespace morvek::detail
