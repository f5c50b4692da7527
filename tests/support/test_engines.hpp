#pragma once
// The engines the persistence tests and benchmarks run on: every engine of this build's
// registry (detail::Engines()), in its order, by the name the registry gives it. Suites
// run on all of them are instantiated with All_Engines() (support/engine_test.hpp), so an
// engine added to the registry joins every such suite, and fails there until
// support/engine_database.hpp can make a scratch database of it.

#include <ostream>
#include <string_view>
#include <vector>

#include "storage/engine_registry.hpp"

namespace morvek::test {

class Engine {
 public:
  constexpr explicit Engine(std::string_view name) : name_(name) {}
  // The engines a suite of one engine names. PostgreSQL is a name in every build; only
  // builds with the engine have it in Engines().
  static const Engine SQLite;
  static const Engine PostgreSQL;

  constexpr std::string_view Name() const { return name_; }
  friend constexpr bool operator==(Engine, Engine) = default;

 private:
  std::string_view name_;
};
inline constexpr Engine Engine::SQLite{"SQLite"};
inline constexpr Engine Engine::PostgreSQL{"PostgreSQL"};

// Every engine of this build, in the registry's order.
inline std::vector<Engine> Engines() {
  std::vector<Engine> engines;
  for (const detail::Engine_Entry* entry : detail::Engines()) engines.emplace_back(entry->name);
  return engines;
}

inline void PrintTo(Engine engine, std::ostream* out) { *out << engine.Name(); }

}  // namespace morvek::test
