#pragma once
// What the tests need of one engine that the library does not give them: a fresh database
// of the library's schema for one test, reached outside the library, and removed after.
// One implementation per engine (sqlite_scratch_database.hpp,
// postgres_scratch_database.hpp), chosen by name in engine_database.hpp.
//
// Values come back written the same way on every engine: integers in decimal, floats in
// their shortest exact form ("1.5", "0"), Booleans as -1 and 0, NULL as "NULL".

#include <charconv>
#include <functional>
#include <string>
#include <vector>

namespace morvek::test {

using Row_Handler = std::function<void(const std::vector<std::string>& row)>;

class Scratch_Database {
 public:
  virtual ~Scratch_Database() = default;

  // The library's connection string for the database.
  virtual const std::string& Connection_String() const = 0;
  // A connection string on this engine naming a database that does not exist.
  virtual std::string Unreachable_Connection_String() const = 0;
  // Runs `sql` (one or more statements); throws std::runtime_error when it fails.
  virtual void Exec(const std::string& sql) const = 0;
  // Calls `handle` with each row of the query `sql`; throws when it fails.
  virtual void Each_Row(const std::string& sql, const Row_Handler& handle) const = 0;
  // A trigger `name` that refuses every row of `timing` ("BEFORE INSERT") on `table`, or
  // those for which `condition` holds; Allow drops it again.
  virtual void Refuse(const std::string& name, const std::string& timing, const std::string& table,
                      const std::string& condition) const = 0;
  virtual void Allow(const std::string& name) const = 0;
  // Logs every later insert and update of `table` into `table`_WRITES (SEQ, N): N the
  // row's `id_column`, SEQ counting up.
  virtual void Log_Writes(const std::string& table, const std::string& id_column) const = 0;
  // Reaches the database again after a server restart (engines with a server).
  virtual void Reconnect() const {}
};

// A float in its shortest exact form.
inline std::string Shortest_Text(double value) {
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, end);
}

}  // namespace morvek::test
