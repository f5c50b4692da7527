// Per-thread regional settings: each thread starts from the US English form and keeps
// its own copy, so one thread's Set never changes another thread's texts. Each Set is
// counted, so that forms derived from the settings (the split date patterns) are rebuilt
// once per change.
#include "morvek/regional_settings.hpp"

#include <cstdint>
#include <string_view>

#include "common/date_text.hpp"
#include "common/names.hpp"
#include "morvek/error.hpp"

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

namespace {

bool Has_Digit(std::string_view text) {
  return text.find_first_of("0123456789") != std::string_view::npos;
}

// True when texts written under `settings` may not read back as what was written: a
// decimal separator holding a character of a number's own text (a digit, a sign, the
// exponent letter), a digit among the literal separators of a date or time pattern (it
// would run into the fields), or one text for both AM and PM.
bool Ambiguous(const Regional_Settings& settings) {
  if (settings.decimal_separator.find_first_of("0123456789+-Ee") != std::string::npos) return true;
  for (const std::string* pattern : {&settings.short_date_pattern, &settings.long_time_pattern})
    for (const detail::Pattern_Item& item : detail::Split_Pattern(*pattern))
      if (item.kind == detail::Pattern_Item::Kind::Literal && Has_Digit(item.text)) return true;
  return !settings.am_text.empty() &&
         detail::Equal_Ignoring_Case(settings.am_text, settings.pm_text);
}

}  // namespace

void Regional_Settings::Set(const Regional_Settings& settings) {
  if (Ambiguous(settings)) Raise(error_number::Invalid_Procedure_Call);
  Thread_Settings& state = This_Thread();
  state.settings = settings;
  ++state.generation;
}

std::uint64_t detail::Regional_Settings_Generation() noexcept { return This_Thread().generation; }

}  // namespace morvek
