#include "common/run_time_library.hpp"

namespace morvek::detail {

Run_Time_Library::Run_Time_Library(const char* file, const char* what, const char* package)
    : handle_(::dlopen(file, RTLD_NOW | RTLD_LOCAL)), file_(file), what_(what) {
  if (handle_ != nullptr) return;
  const char* why = ::dlerror();
  failure_ = what_ + " " + file_ + " cannot be loaded (" +
             (why != nullptr ? why : "unknown reason") + "); install Debian's " + package;
}

void* Run_Time_Library::Symbol(const char* name) {
  if (handle_ == nullptr || !failure_.empty()) return nullptr;
  void* symbol = ::dlsym(handle_, name);
  if (symbol == nullptr) failure_ = what_ + " " + file_ + " has no " + name;
  return symbol;
}

}  // namespace morvek::detail
