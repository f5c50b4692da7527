#pragma once
// A fresh database of the library's schema for one test (or benchmark) on one engine,
// made the calling thread's shared database while it lives, and the test's own look at it
// from outside the library (support/scratch_database.hpp says how values are written).
//
// Suites run on every engine derive from Engine_Test (support/engine_test.hpp); tests of
// one engine make one directly: Engine_Database db; is an SQLite file.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "morvek/database.hpp"
#include "morvek/recordset.hpp"
#include "storage/shared_connection.hpp"
#include "support/sqlite3_program.hpp"
#include "support/sqlite_scratch_database.hpp"
#include "support/test_engines.hpp"
#if MORVEK_WITH_POSTGRES
#include "support/postgres_scratch_database.hpp"
#endif

namespace morvek::test {

// The scratch database of `engine`: one line per engine the tests can reach.
inline std::unique_ptr<Scratch_Database> Make_Scratch_Database(Engine engine,
                                                               const std::string& tag) {
  if (engine == Engine::SQLite) return std::make_unique<Sqlite_Scratch_Database>(tag);
#if MORVEK_WITH_POSTGRES
  if (engine == Engine::PostgreSQL) return std::make_unique<Postgres_Scratch_Database>();
#endif
  throw std::runtime_error("the tests cannot make a database of the engine " +
                           std::string(engine.Name()));
}

class Engine_Database {
 public:
  // `tag` names an SQLite file (<tag>-<process>-<n>.db in the scratch folder).
  explicit Engine_Database(Engine engine = Engine::SQLite, const std::string& tag = "engine")
      : engine_(engine), scratch_(Make_Scratch_Database(engine, tag)) {
    previous_ = detail::Get_Connection_String();
    detail::Set_Connection_String(scratch_->Connection_String());
  }
  ~Engine_Database() { detail::Set_Connection_String(previous_); }
  Engine_Database(const Engine_Database&) = delete;
  Engine_Database& operator=(const Engine_Database&) = delete;

  const std::string& Connection_String() const { return scratch_->Connection_String(); }
  // The file of an SQLite database.
  const std::string& Path() const { return Of<Sqlite_Scratch_Database>("a file").Path(); }
#if MORVEK_WITH_POSTGRES
  // The schema and the libpq parameters of a PostgreSQL database.
  const std::string& Schema() const { return Of<Postgres_Scratch_Database>("a schema").Schema(); }
  const std::string& Conninfo() const {
    return Of<Postgres_Scratch_Database>("libpq parameters").Conninfo();
  }
#endif

  // Connects the tests' own look at the database again, after a server restart.
  void Reconnect() const { scratch_->Reconnect(); }
  // A connection string on this engine naming a database that does not exist.
  std::string Unreachable_Connection_String() const {
    return scratch_->Unreachable_Connection_String();
  }

  // Runs `sql` (one or more statements) outside the library; throws when it fails.
  void Exec(const std::string& sql) const { scratch_->Exec(sql); }
  // The rows of `sql`, one line each, columns joined with "|".
  std::string Rows(const std::string& sql) const {
    std::string out;
    scratch_->Each_Row(sql, [&out](const std::vector<std::string>& row) {
      if (!out.empty()) out += "\n";
      for (std::size_t i = 0; i < row.size(); ++i) out += (i > 0 ? "|" : "") + row[i];
    });
    return out;
  }
  // The first column of the first row of `sql`; "(no row)" when there is none.
  std::string Text(const std::string& sql) const {
    std::optional<std::string> first;
    scratch_->Each_Row(sql, [&first](const std::vector<std::string>& row) {
      if (!first) first = row.empty() ? "" : row[0];
    });
    return first.value_or("(no row)");
  }
  // The same as an integer; nullopt for no row or NULL.
  std::optional<std::int64_t> Int(const std::string& sql) const {
    const std::string text = Text(sql);
    if (text == "(no row)" || text == "NULL") return std::nullopt;
    return std::stoll(text);
  }
  std::int64_t Count(const std::string& table_and_condition) const {
    return Int("SELECT COUNT(*) FROM " + table_and_condition).value_or(-1);
  }
  // The output of Debian's sqlite3 program for `sql` on an SQLite database.
  std::string Query(const std::string& sql) const { return Sqlite3(Path(), sql); }

  // A trigger `name` that refuses every row of `timing` ("BEFORE INSERT", "BEFORE
  // DELETE") on `table`, or those for which `condition` holds (OLD.NAME = 'x').
  void Refuse(const std::string& name, const std::string& timing, const std::string& table,
              const std::string& condition = "") const {
    scratch_->Refuse(name, timing, table, condition);
  }
  void Allow(const std::string& name) const { scratch_->Allow(name); }
  // Logs every later insert and update of `table` into `table`_WRITES (SEQ, N): N the
  // row's `id_column`, SEQ counting up.
  void Log_Writes(const std::string& table, const std::string& id_column) const {
    scratch_->Log_Writes(table, id_column);
  }

  // An open connection of the test's own, and a recordset over `sql` on one (kept alive
  // by the recordset).
  std::shared_ptr<Connection> Connect() const {
    auto c = Connection::Create();
    c->Open(Connection_String());
    return c;
  }
  std::shared_ptr<Recordset> Open(const std::string& sql,
                                  std::int32_t lock_type = Lock_Optimistic) const {
    auto rs = Recordset::Create();
    rs->Open(sql, Object_Ref(Connect()), Cursor_Static, lock_type, Option_Text);
    return rs;
  }

 private:
  template <class Kind_Of_Database>
  const Kind_Of_Database& Of(const char* what) const {
    const auto* database = dynamic_cast<const Kind_Of_Database*>(scratch_.get());
    if (database == nullptr)
      throw std::logic_error("a " + std::string(engine_.Name()) + " database has no " + what);
    return *database;
  }

  Engine engine_;
  std::unique_ptr<Scratch_Database> scratch_;
  std::string previous_;
};

}  // namespace morvek::test
