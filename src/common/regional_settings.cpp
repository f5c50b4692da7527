// Per-thread regional settings: each thread starts from the US English form and keeps
// its own copy, so one thread's Set never changes another thread's texts.
#include "morvek/regional_settings.hpp"

namespace morvek {

namespace {
Regional_Settings& Thread_Settings() {
  thread_local Regional_Settings settings;
  return settings;
}
}  // namespace

const Regional_Settings& Regional_Settings::Current() { return Thread_Settings(); }

void Regional_Settings::Set(const Regional_Settings& settings) { Thread_Settings() = settings; }

}  // namespace morvek
