#pragma once
// A shared library opened the first time it is needed rather than linked, so that a
// program which never needs it does not load it. It is never closed: what it hands out
// (connections, documents, results) may live until the process ends. A library the host
// has loaded already is shared: opening it again gives the copy already there.

#include <dlfcn.h>

#include <string>

namespace morvek::detail {

class Run_Time_Library {
 public:
  // `file` is the soname to open, `what` names the library in messages ("The SQLite
  // library"), `package` the Debian package that installs it.
  Run_Time_Library(const char* file, const char* what, const char* package);

  bool Opened() const { return handle_ != nullptr; }

  // Binds `function` to the library's symbol `name`. False, with Failure() saying why,
  // when the library did not open, the symbol is missing or an earlier bind failed, so
  // binds chain with && and the first failure is the one reported.
  template <class Function>
  bool Bind(const char* name, Function& function) {
    void* symbol = Symbol(name);
    if (symbol == nullptr) return false;
    function = reinterpret_cast<Function>(symbol);
    return true;
  }

  // Why the library or one of its functions is missing; empty while all is well.
  const std::string& Failure() const { return failure_; }

 private:
  void* Symbol(const char* name);

  void* handle_ = nullptr;
  std::string file_;
  std::string what_;
  std::string failure_;
};

// A library's table of functions, kept once loaded, with why it could not be loaded.
template <class Functions>
struct Loaded_Functions {
  Functions functions{};
  std::string failure;  // empty once loaded
};

}  // namespace morvek::detail
