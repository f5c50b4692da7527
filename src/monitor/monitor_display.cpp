// Opening the toolkit's display without letting a missing server end the process.

#include "monitor/monitor_display.hpp"

#include <FL/Fl.H>
#include <FL/x.H>
#include <dlfcn.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdlib>

namespace morvek::detail {
namespace {

// Set once the server behind the open display has gone: FLTK cannot reopen a display, so
// the monitor stays off for the rest of the process.
std::atomic<bool> display_lost{false};

// FLTK reports a display it cannot open through Fl::fatal, which ends the process. While
// it opens the display here, the report becomes this exception instead.
struct Display_Refused {};
[[noreturn]] void Refuse_Display(const char* /*format*/, ...) { throw Display_Refused{}; }

// Lets FLTK open its display; false, with the toolkit untouched otherwise, when the server
// refuses.
bool Open_Toolkit_Display() {
  auto report_fatal = Fl::fatal;
  Fl::fatal = Refuse_Display;
  try {
    fl_open_display();
  } catch (const Display_Refused&) {
  }
  Fl::fatal = report_fatal;
  return fl_display != nullptr;
}

// Opens the toolkit's display if an X server answers at DISPLAY. A connection of our own
// asks first and stays open until FLTK has its own: a server resets when its last client
// leaves, and would refuse FLTK's connection meanwhile. Xlib is already loaded as FLTK's
// dependency; it is looked up at run time because the library links FLTK only.
bool Open_If_Server_Answers() {
  void* xlib = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (xlib == nullptr) return false;
  using Open_Fn = Display* (*)(const char*);
  using Close_Fn = int (*)(Display*);
  auto open = reinterpret_cast<Open_Fn>(::dlsym(xlib, "XOpenDisplay"));
  auto close = reinterpret_cast<Close_Fn>(::dlsym(xlib, "XCloseDisplay"));
  bool opened = false;
  if (open != nullptr && close != nullptr) {
    if (Display* probe = open(nullptr)) {
      opened = Open_Toolkit_Display();
      close(probe);
    }
  }
  ::dlclose(xlib);
  return opened;
}

}  // namespace

bool Monitor_Display_Alive() {
  if (display_lost || fl_display == nullptr) return false;
  pollfd connection{ConnectionNumber(fl_display), POLLIN, 0};
  if (::poll(&connection, 1, 0) <= 0) return true;  // quiet: nothing says it went away
  bool gone = (connection.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
  if (!gone && (connection.revents & POLLIN)) {
    // Readable with nothing to read is the end of the stream: the server closed it.
    char byte;
    gone = ::recv(connection.fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
  }
  if (gone) display_lost = true;
  return !gone;
}

bool Monitor_Display_Ready() {
  if (display_lost) return false;
  if (fl_display != nullptr) return Monitor_Display_Alive();
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0') return false;
  return Open_If_Server_Answers();
}

}  // namespace morvek::detail
