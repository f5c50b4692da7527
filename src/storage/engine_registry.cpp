// The table of engines. A new engine adds its folder under storage/ and one line here.

#include "storage/engine_registry.hpp"

#include "storage/engine_error.hpp"
#include "storage/sqlite/sqlite_entry.hpp"
#if MORVEK_WITH_POSTGRES
#include "storage/postgres/postgres_entry.hpp"
#endif

namespace morvek::detail {

std::span<const Engine_Entry* const> Engines() {
  // SQLite first: it also serves no provider at all and the Jet provider of the default
  // connection string.
  static const Engine_Entry* const engines[] = {
    &Sqlite_Engine_Entry(),
#if MORVEK_WITH_POSTGRES
    &Postgres_Engine_Entry(),
#endif
  };
  return engines;
}

const Engine_Entry* Engine_For_Provider(std::string_view provider) {
  for (const Engine_Entry* e : Engines())
    if (e->serves_provider(provider)) return e;
  return nullptr;
}

const Engine_Entry& Engine_For(const Connection_Settings& settings, const char* source) {
  const Engine_Entry* engine = Engine_For_Provider(settings.provider);
  if (engine == nullptr) {
    std::string choices;
    for (const Engine_Entry* e : Engines()) {
      if (!choices.empty()) choices += " or ";
      choices += std::string_view(e->name) == "SQLite"
                     ? "an SQLite database file (Data Source=FILE)"
                     : "Provider=" + std::string(e->name);
    }
    Raise_Storage_Error(
        error_number::Database, source,
        "Provider not supported: \"" + Printable_Setting(settings.provider) + "\"; use " + choices);
  }
  return *engine;
}

}  // namespace morvek::detail
