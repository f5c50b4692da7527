#pragma once
// The persistence tests run on every engine: a fresh database with the library's schema
// on SQLite (a file in the scratch folder) or PostgreSQL (a schema of its own in the
// program's private cluster), made the calling thread's shared database, and the tests'
// own look at it from outside the library, with values written the same way on both
// engines: integers in decimal, floats in their shortest exact form ("1.5", "0"),
// Booleans as -1 and 0, NULL as "NULL".
//
// A suite derives from Engine_Test and is instantiated with
//   INSTANTIATE_TEST_SUITE_P(Engines, Suite, test::All_Engines(), test::Engine_Name);
// When the cluster cannot start, the PostgreSQL cases fail, unless the environment
// variable MORVEK_SKIP_POSTGRES is set, when they are skipped with the reason.

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

#include "morvek/database.hpp"
#include "morvek/recordset.hpp"
#include "storage/shared_connection.hpp"
#include "support/postgres_cluster.hpp"

namespace morvek::test {

enum class Engine { SQLite, PostgreSQL };

inline auto All_Engines() { return ::testing::Values(Engine::SQLite, Engine::PostgreSQL); }
inline std::string Engine_Name(const ::testing::TestParamInfo<Engine>& info) {
  return info.param == Engine::SQLite ? "SQLite" : "PostgreSQL";
}

inline void PrintTo(Engine engine, std::ostream* out) {
  *out << (engine == Engine::SQLite ? "SQLite" : "PostgreSQL");
}

inline std::string Shortest_Text(double value) {
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, end);
}

class Engine_Database {
 public:
  explicit Engine_Database(Engine engine) : engine_(engine) {
    static std::atomic<int> counter{0};
    const std::string unique = std::to_string(::getpid()) + "_" + std::to_string(counter++);
    if (engine_ == Engine::SQLite) {
      const char* env = std::getenv("MORVEK_TEST_TMP");
      std::filesystem::path dir = env != nullptr && *env != '\0'
                                      ? std::filesystem::path(env)
                                      : std::filesystem::temp_directory_path() / "morvek-tests";
      std::filesystem::create_directories(dir);
      path_ = (dir / ("engine_" + unique + ".db")).string();
      std::filesystem::remove(path_);
      connection_string_ = "Data Source=" + path_;
    } else {
      Postgres_Cluster& cluster = Postgres_Cluster::Get();
      schema_ = "test_" + unique;
      admin_ =
          PQconnectdb(cluster.Conninfo("options='-c search_path=" + schema_ + ",public'").c_str());
      if (PQstatus(admin_) != CONNECTION_OK)
        throw std::runtime_error(std::string("cannot reach the test cluster: ") +
                                 PQerrorMessage(admin_));
      PQsetNoticeProcessor(
          admin_, [](void*, const char*) {}, nullptr);
      Exec("CREATE SCHEMA " + schema_);
      connection_string_ =
          cluster.Connection_String("Options=\"-c search_path=" + schema_ + ",public\"");
    }
    Create_Database_For_Connection(connection_string_);
    previous_ = detail::Get_Connection_String();
    detail::Set_Connection_String(connection_string_);
  }

  ~Engine_Database() {
    detail::Set_Connection_String(previous_);
    if (engine_ == Engine::SQLite) {
      for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        std::filesystem::remove(path_ + suffix);
    } else {
      PQclear(PQexec(admin_, ("DROP SCHEMA " + schema_ + " CASCADE").c_str()));
      PQfinish(admin_);
    }
  }
  Engine_Database(const Engine_Database&) = delete;
  Engine_Database& operator=(const Engine_Database&) = delete;

  Engine Kind() const { return engine_; }
  bool Is_Sqlite() const { return engine_ == Engine::SQLite; }
  const std::string& Connection_String() const { return connection_string_; }
  const std::string& Path() const { return path_; }      // SQLite only
  const std::string& Schema() const { return schema_; }  // PostgreSQL only

  // Connects the tests' own look at a PostgreSQL database again, after a server restart.
  void Reconnect() const {
    if (admin_ != nullptr) PQreset(admin_);
  }

  // A connection string on this engine naming a database that does not exist.
  std::string Unreachable_Connection_String() const {
    if (engine_ == Engine::SQLite) return "Data Source=" + path_ + ".missing";
    return Postgres_Cluster::Get().Connection_String("Database=no_such_database");
  }

  // Runs `sql` (one or more statements) outside the library; throws when it fails.
  void Exec(const std::string& sql) const {
    if (engine_ == Engine::SQLite) {
      sqlite3* db = Open_File();
      char* message = nullptr;
      const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
      const std::string text = message != nullptr ? message : "";
      sqlite3_free(message);
      sqlite3_close(db);
      if (rc != SQLITE_OK) throw std::runtime_error(sql + ": " + text);
      return;
    }
    PGresult* result = PQexec(admin_, sql.c_str());
    const ExecStatusType status = PQresultStatus(result);
    const std::string text = PQresultErrorMessage(result);
    PQclear(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
      throw std::runtime_error(sql + ": " + text);
    // Rows given identifiers of their own move the identity columns on, as SQLite's
    // AUTOINCREMENT follows the largest identifier.
    PQclear(PQexec(admin_, R"(DO $$ DECLARE r record; m bigint; BEGIN
      FOR r IN SELECT c.relname AS t, a.attname AS col,
          pg_get_serial_sequence(format('%I', c.relname), a.attname) AS s
        FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid
        WHERE a.attidentity <> '' AND c.relnamespace = current_schema()::regnamespace LOOP
        EXECUTE format('SELECT max(%I) FROM %I', r.col, r.t) INTO m;
        IF m IS NOT NULL THEN
          EXECUTE format('SELECT setval(%L, greatest(%s, (SELECT CASE WHEN is_called '
                         'THEN last_value ELSE 0 END FROM %s)))', r.s, m, r.s);
        END IF;
      END LOOP; END $$)"));
  }

  // The rows of `sql`, one line each, columns joined with "|".
  std::string Rows(const std::string& sql) const {
    std::string out;
    Each_Row(sql, [&out](const std::vector<std::string>& row) {
      if (!out.empty()) out += "\n";
      for (std::size_t i = 0; i < row.size(); ++i) out += (i > 0 ? "|" : "") + row[i];
    });
    return out;
  }
  // The first column of the first row of `sql`; "(no row)" when there is none.
  std::string Text(const std::string& sql) const {
    std::optional<std::string> first;
    Each_Row(sql, [&first](const std::vector<std::string>& row) {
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

  // A trigger `name` that refuses every row of `timing` ("BEFORE INSERT", "BEFORE
  // DELETE") on `table`, or those for which `condition` holds (OLD.NAME = 'x').
  void Refuse(const std::string& name, const std::string& timing, const std::string& table,
              const std::string& condition = "") const {
    if (engine_ == Engine::SQLite) {
      Exec("CREATE TRIGGER " + name + " " + timing + " ON " + table +
           (condition.empty() ? "" : " WHEN " + condition) +
           " BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
    } else {
      Exec(
          "CREATE OR REPLACE FUNCTION refuse_row() RETURNS trigger LANGUAGE plpgsql AS "
          "$$ BEGIN RAISE EXCEPTION 'refused by the test'; END $$");
      Exec("CREATE TRIGGER " + name + " " + timing + " ON " + table + " FOR EACH ROW" +
           (condition.empty() ? "" : " WHEN (" + condition + ")") +
           " EXECUTE FUNCTION refuse_row()");
    }
    refused_table_ = table;
  }
  void Allow(const std::string& name) const {
    Exec("DROP TRIGGER " + name + (engine_ == Engine::SQLite ? "" : " ON " + refused_table_));
  }

  // Logs every later insert and update of `table` into `table`_WRITES (SEQ, N): N the
  // row's `id_column`, SEQ counting up.
  void Log_Writes(const std::string& table, const std::string& id_column) const {
    const std::string log = table + "_WRITES";
    if (engine_ == Engine::SQLite) {
      Exec("CREATE TABLE " + log + " (SEQ INTEGER PRIMARY KEY, N INTEGER);" + "CREATE TRIGGER " +
           table + "_INSERTED AFTER INSERT ON " + table + " BEGIN INSERT INTO " + log +
           " (N) VALUES (NEW." + id_column + "); END;" + "CREATE TRIGGER " + table +
           "_UPDATED AFTER UPDATE ON " + table + " BEGIN INSERT INTO " + log + " (N) VALUES (NEW." +
           id_column + "); END;");
    } else {
      Exec("CREATE TABLE " + log + " (SEQ serial PRIMARY KEY, N integer);" + "CREATE FUNCTION " +
           log + "_ROW() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN " + "INSERT INTO " + log +
           " (N) VALUES (NEW." + id_column + "); RETURN NEW; END $$;" + "CREATE TRIGGER " + table +
           "_WRITTEN AFTER INSERT OR UPDATE ON " + table + " FOR EACH ROW EXECUTE FUNCTION " + log +
           "_ROW()");
    }
  }

  // An open connection of the test's own, and a recordset over `sql` on one.
  std::shared_ptr<Connection> Connect() const {
    auto c = Connection::Create();
    c->Open(connection_string_);
    return c;
  }
  std::shared_ptr<Recordset> Open(const std::string& sql,
                                  std::int32_t lock_type = Lock_Optimistic) const {
    auto rs = Recordset::Create();
    rs->Open(sql, Object_Ref(Connect()), Cursor_Static, lock_type, Option_Text);
    return rs;
  }

 private:
  sqlite3* Open_File() const {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      sqlite3_close(db);
      throw std::runtime_error("cannot open " + path_);
    }
    sqlite3_busy_timeout(db, 10000);
    return db;
  }

  template <class Row_Handler>
  void Each_Row(const std::string& sql, Row_Handler&& handle) const {
    if (engine_ == Engine::SQLite) {
      sqlite3* db = Open_File();
      sqlite3_stmt* stmt = nullptr;
      if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        const std::string text = sqlite3_errmsg(db);
        sqlite3_close(db);
        throw std::runtime_error(sql + ": " + text);
      }
      while (sqlite3_step(stmt) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
          switch (sqlite3_column_type(stmt, i)) {
            case SQLITE_NULL:
              row.emplace_back("NULL");
              break;
            case SQLITE_FLOAT:
              row.push_back(Shortest_Text(sqlite3_column_double(stmt, i)));
              break;
            default:
              row.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)));
          }
        }
        handle(row);
      }
      sqlite3_finalize(stmt);
      sqlite3_close(db);
      return;
    }
    PGresult* result = PQexec(admin_, sql.c_str());
    if (PQresultStatus(result) != PGRES_TUPLES_OK) {
      const std::string text = PQresultErrorMessage(result);
      PQclear(result);
      throw std::runtime_error(sql + ": " + text);
    }
    for (int r = 0; r < PQntuples(result); ++r) {
      std::vector<std::string> row;
      for (int i = 0; i < PQnfields(result); ++i) {
        const char* text = PQgetvalue(result, r, i);
        const Oid type = PQftype(result, i);
        if (PQgetisnull(result, r, i))
          row.emplace_back("NULL");
        else if (type == 16)  // bool, as the library's -1 and 0
          row.emplace_back(text[0] == 't' ? "-1" : "0");
        else if (type == 700 || type == 701 || type == 1700)  // float4, float8, numeric
          row.push_back(Shortest_Text(std::strtod(text, nullptr)));
        else
          row.emplace_back(text);
      }
      handle(row);
    }
    PQclear(result);
  }

  Engine engine_;
  std::string path_, schema_, connection_string_, previous_;
  PGconn* admin_ = nullptr;
  mutable std::string refused_table_;
};

// The fixture of a suite run on every engine: Db() is the test's fresh database, the
// thread's shared database while the test runs.
class Engine_Test : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    if (GetParam() == Engine::PostgreSQL && !Postgres_Cluster::Get().Running()) {
      const char* skip = std::getenv("MORVEK_SKIP_POSTGRES");
      if (skip != nullptr && *skip != '\0')
        GTEST_SKIP() << "PostgreSQL cases skipped (MORVEK_SKIP_POSTGRES is set): "
                     << Postgres_Cluster::Get().Failure();
      FAIL() << "The private PostgreSQL cluster did not start (set MORVEK_SKIP_POSTGRES to "
                "skip these cases): "
             << Postgres_Cluster::Get().Failure();
    }
    db_ = std::make_unique<Engine_Database>(GetParam());
  }
  void TearDown() override { db_.reset(); }
  // True when SetUp did not give the test a database (skipped or failed).
  bool No_Database() const { return db_ == nullptr; }

  Engine_Database& Db() const { return *db_; }
  bool Is_Sqlite() const { return GetParam() == Engine::SQLite; }

 private:
  std::unique_ptr<Engine_Database> db_;
};

}  // namespace morvek::test
