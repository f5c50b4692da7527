#pragma once
// One line of progress on standard error, rewritten in place, when standard error is a
// terminal. Written nowhere otherwise, so that logs and pipes do not fill with it. Control
// characters in the text show as \xNN.

#include <chrono>
#include <string>

namespace morvek::tool {

class Status_Line {
 public:
  Status_Line();
  ~Status_Line() { Finish(); }
  Status_Line(const Status_Line&) = delete;
  Status_Line& operator=(const Status_Line&) = delete;

  bool Active() const noexcept { return active_; }
  // Shows `text` unless the last update is less than a tenth of a second old.
  void Update(const std::string& text);
  // Shows `text` now.
  void Show(const std::string& text);
  // Ends the line, so that what follows starts on a line of its own.
  void Finish();

 private:
  bool active_ = false;
  bool shown_ = false;
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace morvek::tool
