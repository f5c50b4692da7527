#pragma once
// The on-screen monitor window "GPS Monitor", in the library morvek::monitor
// (libmorvek-monitor.so, FLTK 1.3 on X11). A host that links it gets a real window from
// GPS.Show_GUI wherever a display answers; without it, or without a display, Show_GUI
// and Hide_GUI only change the receiver window's Visible.
//
// Example:
//   morvek::Install_Monitor();  // CMake: target_link_libraries(app PRIVATE morvek::monitor)
//   gps->Show_GUI();
// A host may instead load the library when it first needs the window (see the end).

#include "morvek/export.hpp"

namespace morvek {

// Makes the monitor the process's window view factory (morvek/window_view.hpp). Done
// when the monitor library loads; calling it also makes sure the linker keeps the
// library, and installs it again after another factory replaced it.
MORVEK_EXPORT void Install_Monitor();

}  // namespace morvek

// The same for a host that loads the library at run time, so that headless runs never
// load the toolkit: dlopen("libmorvek-monitor.so.0", RTLD_NOW) installs the monitor as
// it loads; dlsym(handle, "morvek_install_monitor") finds this entry point.
extern "C" MORVEK_EXPORT void morvek_install_monitor(void);
