#include "status_line.hpp"

#include <unistd.h>

#include <cstdio>

#include "morvek/text.hpp"

namespace morvek::tool {

Status_Line::Status_Line() : active_(::isatty(STDERR_FILENO) == 1) {}

void Status_Line::Update(const std::string& text) {
  if (!active_) return;
  auto now = std::chrono::steady_clock::now();
  if (shown_ && now - last_ < std::chrono::milliseconds(100)) return;
  Show(text);
}

void Status_Line::Show(const std::string& text) {
  if (!active_) return;
  // Carriage return, the text (its control characters shown, not obeyed), then erase what
  // a longer earlier text left on the line.
  std::fprintf(stderr, "\r%s\033[K", Terminal_Text(text).c_str());
  std::fflush(stderr);
  shown_ = true;
  last_ = std::chrono::steady_clock::now();
}

void Status_Line::Finish() {
  if (!shown_) return;
  std::fputc('\n', stderr);
  std::fflush(stderr);
  shown_ = false;
}

}  // namespace morvek::tool
