#pragma once
// A way back for a window the user hid ("Hide This Window" of the GPS Monitor): SIGUSR1,
// or Enter when standard input is a terminal, runs `show` in the message loop.

#include <functional>

#include "morvek/message_loop.hpp"

namespace morvek::tool {

class Window_Recall {
 public:
  // Installs the SIGUSR1 handler and the watches for the life of the object.
  Window_Recall(Message_Loop& loop, std::function<void()> show);
  ~Window_Recall();
  Window_Recall(const Window_Recall&) = delete;
  Window_Recall& operator=(const Window_Recall&) = delete;

  // True when Enter on standard input also shows the window.
  bool Listens_To_Enter() const noexcept { return enter_ != 0; }

 private:
  Message_Loop& loop_;
  std::function<void()> show_;
  Message_Loop::Watch_Id signal_ = 0, enter_ = 0;
};

}  // namespace morvek::tool
