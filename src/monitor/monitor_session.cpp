// The toolkit's owner thread and the wait step installed on its loop.

#include "monitor/monitor_session.hpp"

#include <FL/Fl.H>

#include <atomic>
#include <mutex>
#include <thread>

#include "monitor/monitor_wait_step.hpp"
#include "morvek/message_loop.hpp"

namespace morvek::detail {
namespace {

struct Session_State {
  std::mutex mutex;
  std::atomic<std::thread::id> owner{};
  int views = 0;
  Message_Loop* loop = nullptr;   // the owner's loop, which carries the wait step
  Wait_Step* replaced = nullptr;  // the step that loop had before
  Monitor_Wait_Step step;
};

// Never destroyed: a loop may still hold the step while threads end at exit.
Session_State& State() {
  static Session_State* state = new Session_State;
  return *state;
}

int callback_depth = 0;  // only touched on the owner thread

}  // namespace

bool Monitor_Session::Attach_View() {
  Session_State& s = State();
  std::lock_guard lock(s.mutex);
  std::thread::id me = std::this_thread::get_id();
  if (s.views > 0 && s.owner.load() != me) return false;
  if (s.views == 0) {
    s.owner = me;
    s.loop = &Message_Loop::Current();
    s.replaced = s.loop->Current_Wait_Step();
    s.loop->Set_Wait_Step(&s.step);
  }
  ++s.views;
  return true;
}

void Monitor_Session::Detach_View() noexcept {
  Session_State& s = State();
  std::lock_guard lock(s.mutex);
  if (s.views == 0) return;
  if (--s.views > 0) return;
  // The loop may already be gone when the last window ends during thread exit.
  if (s.loop != nullptr && s.loop == Message_Loop::Existing() &&
      s.loop->Current_Wait_Step() == &s.step)
    s.loop->Set_Wait_Step(s.replaced);
  s.loop = nullptr;
  s.replaced = nullptr;
  s.owner = std::thread::id{};
}

bool Monitor_Session::On_Toolkit_Thread() noexcept {
  return State().owner.load() == std::this_thread::get_id();
}

Monitor_Session::Callback_Scope::Callback_Scope() noexcept { ++callback_depth; }

Monitor_Session::Callback_Scope::~Callback_Scope() {
  if (--callback_depth == 0) Fl::do_widget_deletion();
}

bool Monitor_Session::Callback_Scope::Inside() noexcept { return callback_depth > 0; }

}  // namespace morvek::detail
