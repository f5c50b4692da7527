#pragma once
// The database engines the library can open, one entry each. Opening a connection string,
// creating a database and the tests' list of engines all read this table, so an engine is
// one folder of storage/ and one line in engine_registry.cpp.

#include <memory>
#include <span>
#include <string_view>

#include "storage/connection_string.hpp"
#include "storage/engine.hpp"
#include "storage/schema_migration.hpp"

namespace morvek::detail {

struct Engine_Entry {
  // The engine's name as tests and messages show it ("SQLite", "PostgreSQL").
  const char* name;
  // True for the Provider values (trimmed, any letter case) this engine serves.
  bool (*serves_provider)(std::string_view provider);
  // Opens the existing database `settings` name. Errors as Open_Engine's.
  std::unique_ptr<Engine_Connection> (*open)(const Connection_Settings& settings,
                                             const char* source);
  // Makes a new database with the current schema and its version mark: all or nothing,
  // never touching a database that exists already.
  // `schema_version`: 1 gives exactly the four tables of the first release (no version
  // mark); a later version adds the migrations up to it and its mark.
  void (*create)(const Connection_Settings& settings, int schema_version, const char* source);
  // The base schema, its migrations (schema/migrations/<engine>/) and the version mark,
  // as the library's own SQL for this engine.
  Engine_Schema schema;
};

// Every engine this build has, in the order providers are matched.
std::span<const Engine_Entry* const> Engines();

// The engine that serves `provider`, or nullptr when none does.
const Engine_Entry* Engine_For_Provider(std::string_view provider);

// The engine of a parsed connection string; a provider no engine serves raises
// error_number::Database naming it (as Printable_Setting shows it).
const Engine_Entry& Engine_For(const Connection_Settings& settings, const char* source);

}  // namespace morvek::detail
