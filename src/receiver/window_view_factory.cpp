// The process's window view factory: which on-screen view, if any, a receiver window gets
// when it is first shown. Any thread may set it, so it is guarded.

#include <mutex>

#include "morvek/window_view.hpp"

namespace morvek {
namespace {

std::mutex factory_mutex;
Window_View_Factory& Factory() {
  static Window_View_Factory factory;
  return factory;
}

}  // namespace

void Set_Window_View_Factory(Window_View_Factory factory) {
  std::lock_guard lock(factory_mutex);
  Factory() = std::move(factory);
}

Window_View_Factory Current_Window_View_Factory() {
  std::lock_guard lock(factory_mutex);
  return Factory();
}

}  // namespace morvek
