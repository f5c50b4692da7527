#pragma once
// The X display behind the monitor windows. FLTK opens one display connection for the
// whole process and ends the process when it cannot, so the connection is tried here
// first; the monitor uses the display only while it answers.
//
// Thread rule: call from the thread that drives the toolkit (see monitor_session.hpp).

namespace morvek::detail {

// True when the toolkit's display is open and alive, opening it first if a display is
// named (DISPLAY) and a server answers there. False, without side effects on the
// toolkit, when there is none; a server that went away stays given up for the process.
bool Monitor_Display_Ready();

// True while the open display still answers (false before it is opened and after the
// server went away). Cheap: a zero-timeout poll of the connection.
bool Monitor_Display_Alive();

}  // namespace morvek::detail
