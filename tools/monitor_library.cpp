#include "monitor_library.hpp"

#include <dlfcn.h>

namespace morvek::tool {

bool Load_Monitor_Library(const char*& why) {
  if (!MORVEK_WITH_MONITOR) {
    why = "this build has no monitor window";
    return false;
  }
  // Never closed: the window's code must stay while any window may exist.
  void* library = ::dlopen("libmorvek-monitor.so.0", RTLD_NOW | RTLD_GLOBAL);
  if (library == nullptr) {
    why = ::dlerror();
    return false;
  }
  auto install = reinterpret_cast<void (*)()>(::dlsym(library, "morvek_install_monitor"));
  if (install == nullptr) {
    why = "libmorvek-monitor.so.0 has no morvek_install_monitor";
    return false;
  }
  install();
  return true;
}

}  // namespace morvek::tool
