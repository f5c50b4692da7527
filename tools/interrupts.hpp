#pragma once
// SIGINT and SIGTERM as a request to stop: the first one sets a flag and makes a pipe
// readable, so that a command waiting in the message loop wakes and finishes cleanly (the
// last event saved, the port closed). A second signal ends the process at once.

#include "morvek/message_loop.hpp"

namespace morvek::tool {

class Interrupts {
 public:
  Interrupts();  // installs the handlers for the life of the object
  ~Interrupts();
  Interrupts(const Interrupts&) = delete;
  Interrupts& operator=(const Interrupts&) = delete;

  static bool Requested() noexcept;
  // A descriptor that turns readable once a stop was requested (for poll()).
  int Wake_Fd() const noexcept;
  // Makes `loop` return from Run_For / Run_Until when a stop is requested.
  void Quit_On_Request(Message_Loop& loop);

 private:
  Message_Loop* loop_ = nullptr;
  Message_Loop::Watch_Id watch_ = 0;
};

}  // namespace morvek::tool
