/*
 * Gives a test its own schema in the shared cluster and tears it down afterwards. The constructor
 * connects, creates the schema and then hands the library a connection string whose search path
 * starts with it, so unqualified table names on both sides resolve to the same tables. Exec and
 * Each_Row work on the test's own connection, and the trigger helpers only compose SQL and pass it
 * to Exec. Refuse has to come before Allow, because Allow takes the table from the latest Refuse.
 */
#pragma once
// A scratch database of the PostgreSQL engine: a schema of its own in the program's
// private cluster (support/postgres_cluster.hpp), first in the search path of every
// connection the test opens, reached with libpq on one connection of the test's own.

#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "morvek/database.hpp"
#include "support/postgres_cluster.hpp"
#include "support/scratch_database.hpp"

namespace morvek::test {

class Postgres_Scratch_Database : public Scratch_Database {
 public:
  Postgres_Scratch_Database() {
    static std::atomic<int> counter{0};
    Postgres_Cluster& cluster = Postgres_Cluster::Get();
    // The process id keeps test programs running at once apart, the counter keeps databases of one
    // process apart: process 4021 gets test_4021_0, then test_4021_1.
    schema_ = "test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
    conninfo_ = cluster.Conninfo("options='-c search_path=" + schema_ + ",public'");
    admin_ = PQconnectdb(conninfo_.c_str());
    // PQconnectdb hands back a connection object even when it fails, and the error text lives in
    // it, so the text is copied before PQfinish. A throwing constructor gets no destructor call,
    // hence the release here.
    if (PQstatus(admin_) != CONNECTION_OK) {
      const std::string text = PQerrorMessage(admin_);
      PQfinish(admin_);
      throw std::runtime_error("cannot reach the test cluster: " + text);
    }
    PQsetNoticeProcessor(
        admin_, [](void*, const char*) {}, nullptr);
    // The schema must exist before the library connects: PostgreSQL skips a missing schema in the
    // search path, and new tables would go to public instead.
    Exec("CREATE SCHEMA " + schema_);
    connection_string_ =
        cluster.Connection_String("Options=\"-c search_path=" + schema_ + ",public\"");
    Create_Database_For_Connection(connection_string_);
  }
  ~Postgres_Scratch_Database() override {
    // Calls PQexec directly because Exec throws on failure, and an exception leaving a destructor
    // ends the program.
    PQclear(PQexec(admin_, ("DROP SCHEMA " + schema_ + " CASCADE").c_str()));
    PQfinish(admin_);
  }

  const std::string& Schema() const { return schema_; }
  // libpq's connection parameters for the database, for a test's or benchmark's own
  // connections.
  const std::string& Conninfo() const { return conninfo_; }

  const std::string& Connection_String() const override { return connection_string_; }
  std::string Unreachable_Connection_String() const override {
    return Postgres_Cluster::Get().Connection_String("Database=no_such_database");
  }
  void Reconnect() const override { PQreset(admin_); }

  // After each success the identity sequences are raised to the largest stored identifier. A row
  // inserted with identifier 10 into a fresh table sets the sequence to 10, so the next generated
  // one is 11. If the sequence already stands at 12, greatest keeps 12, so identifiers of deleted
  // rows are not given out again.
  void Exec(const std::string& sql) const override {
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

  // Unlike Exec, this accepts only a statement that yields a result set; a plain INSERT throws
  // here.
  void Each_Row(const std::string& sql, const Row_Handler& handle) const override {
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
        // NULL is tested first because PQgetvalue returns an empty string for it, which would
        // otherwise pass for an empty text. Numbers are reparsed so that a numeric 1.50 reads
        // "1.5".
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

  void Refuse(const std::string& name, const std::string& timing, const std::string& table,
              const std::string& condition) const override {
    // OR REPLACE lets a test set up several refusals that share this one function.
    Exec(
        "CREATE OR REPLACE FUNCTION refuse_row() RETURNS trigger LANGUAGE plpgsql AS "
        "$$ BEGIN RAISE EXCEPTION 'refused by the test'; END $$");
    Exec("CREATE TRIGGER " + name + " " + timing + " ON " + table + " FOR EACH ROW" +
         (condition.empty() ? "" : " WHEN (" + condition + ")") + " EXECUTE FUNCTION refuse_row()");
    refused_table_ = table;
  }
  void Allow(const std::string& name) const override {
    Exec("DROP TRIGGER " + name + " ON " + refused_table_);
  }

  void Log_Writes(const std::string& table, const std::string& id_column) const override {
    const std::string log = table + "_WRITES";
    // SEQ is a serial, not an identity column, so the sequence adjustment in Exec passes it by. An
    // AFTER trigger's return value is ignored, so RETURN NEW changes nothing in the row.
    Exec("CREATE TABLE " + log + " (SEQ serial PRIMARY KEY, N integer);" + "CREATE FUNCTION " +
         log + "_ROW() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN " + "INSERT INTO " + log +
         " (N) VALUES (NEW." + id_column + "); RETURN NEW; END $$;" + "CREATE TRIGGER " + table +
         "_WRITTEN AFTER INSERT OR UPDATE ON " + table + " FOR EACH ROW EXECUTE FUNCTION " + log +
         "_ROW()");
  }

 private:
  std::string schema_, conninfo_, connection_string_;
  PGconn* admin_ = nullptr;
  // Mutable because Refuse is const. PostgreSQL trigger names belong to a table, so DROP TRIGGER
  // needs it.
  mutable std::string refused_table_;
};

}  // namespace morvek::test
