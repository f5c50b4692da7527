#pragma once
// The fixture of the command's tests on a PostgreSQL server (the test program's private
// cluster): each test gets the suite's schema made afresh, and server_, the command's
// connection string, puts it first on the search path. The schema is dropped after it.

#include <libpq-fe.h>

#include <string>
#include <utility>

#include "support/postgres_cluster.hpp"
#include "support/require_postgres_cluster.hpp"
#include "tool_fixture.hpp"

namespace morvek::test {

class Postgres_Tool_Test : public Tool_Test {
 protected:
  explicit Postgres_Tool_Test(std::string schema) : schema_(std::move(schema)) {}

  void SetUp() override {
    Tool_Test::SetUp();
    Require_Postgres_Cluster();
    if (IsSkipped() || HasFatalFailure()) return;
    Postgres_Cluster& cluster = Postgres_Cluster::Get();
    admin_ = PQconnectdb(cluster.Conninfo().c_str());
    ASSERT_EQ(PQstatus(admin_), CONNECTION_OK) << PQerrorMessage(admin_);
    PQsetNoticeProcessor(
        admin_, [](void*, const char*) {}, nullptr);
    PQclear(PQexec(
        admin_,
        ("DROP SCHEMA IF EXISTS " + schema_ + " CASCADE; CREATE SCHEMA " + schema_).c_str()));
    server_ = cluster.Connection_String("Options=\"-c search_path=" + schema_ + ",public\"");
  }
  void TearDown() override {
    if (admin_ != nullptr) {
      PQclear(PQexec(admin_, ("DROP SCHEMA IF EXISTS " + schema_ + " CASCADE").c_str()));
      PQfinish(admin_);
    }
    Tool_Test::TearDown();
  }

  // The first column of the first row of `sql` on the test's schema (the error when it
  // fails).
  std::string Query(const std::string& sql) const {
    PGresult* result = PQexec(admin_, ("SET search_path = " + schema_ + "; " + sql).c_str());
    std::string value = PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) > 0
                            ? PQgetvalue(result, 0, 0)
                            : PQresultErrorMessage(result);
    PQclear(result);
    return value;
  }

  std::string server_;

 private:
  std::string schema_;
  PGconn* admin_ = nullptr;
};

}  // namespace morvek::test
