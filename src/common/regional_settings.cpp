// Per-thread regional settings: each thread starts from the US English form and keeps
// its own copy, so one thread's Set never changes another thread's texts. Each Set is
// counted, so that forms derived from the settings (the split date patterns) are rebuilt
// once per change.
#include "morvek/regional_settings.hpp"

#include <cstdint>

#include "common/date_text.hpp"

namespace morvek {

namespace {
struct Thread_Settings {
  Regional_Settings settings;
  std::uint64_t generation = 0;
};

Thread_Settings& This_Thread() {
  thread_local Thread_Settings state;
  return state;
}
}  // namespace

const Regional_Settings& Regional_Settings::Current() { return This_Thread().settings; }

void Regional_Settings::Set(const Regional_Settings& settings) {
  Thread_Settings& state = This_Thread();
  state.settings = settings;
  ++state.generation;
}

std::uint64_t detail::Regional_Settings_Generation() noexcept { return This_Thread().generation; }

}  // namespace morvek
