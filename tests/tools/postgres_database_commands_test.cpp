// The database commands on a PostgreSQL server named by a connection string (the test
// program's private cluster): db init, import, stats and export work as on a file, and no
// message repeats the password.

#include <libpq-fe.h>

#include <cstdlib>

#include "support/postgres_cluster.hpp"
#include "tool_fixture.hpp"

namespace morvek::test {
namespace {

class Morvek_On_PostgreSQL : public Tool_Test {
 protected:
  void SetUp() override {
    Tool_Test::SetUp();
    Postgres_Cluster& cluster = Postgres_Cluster::Get();
    if (!cluster.Running()) {
      const char* skip = std::getenv("MORVEK_SKIP_POSTGRES");
      if (skip != nullptr && *skip != '\0')
        GTEST_SKIP() << "PostgreSQL cases skipped (MORVEK_SKIP_POSTGRES is set)";
      FAIL() << "The private PostgreSQL cluster did not start: " << cluster.Failure();
    }
    admin_ = PQconnectdb(cluster.Conninfo().c_str());
    ASSERT_EQ(PQstatus(admin_), CONNECTION_OK) << PQerrorMessage(admin_);
    PQsetNoticeProcessor(
        admin_, [](void*, const char*) {}, nullptr);
    PQclear(PQexec(admin_, "DROP SCHEMA IF EXISTS tools_test CASCADE"));
    PQclear(PQexec(admin_, "CREATE SCHEMA tools_test"));
    server_ = cluster.Connection_String("Options=\"-c search_path=tools_test,public\"");
  }
  void TearDown() override {
    if (admin_ != nullptr) {
      PQclear(PQexec(admin_, "DROP SCHEMA IF EXISTS tools_test CASCADE"));
      PQfinish(admin_);
    }
    Tool_Test::TearDown();
  }
  void Expect_No_Password(const Tool_Result& r) const {
    const std::string& password = Postgres_Cluster::Get().Password();
    EXPECT_EQ(r.out.find(password), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find(password), std::string::npos) << r.err;
  }

  PGconn* admin_ = nullptr;
  std::string server_;
};

TEST_F(Morvek_On_PostgreSQL, InitImportStatsAndExportWorkOnAServer) {
  Tool_Result init = Run_Tool({"db", "init", server_});
  ASSERT_EQ(init.status, 0) << init.err;
  EXPECT_NE(init.err.find("created the server database"), std::string::npos) << init.err;
  Expect_No_Password(init);

  std::string log = Write("walk.nmea", Walk_Log());
  Tool_Result import =
      Run_Tool({"import", log, "--db", server_, "--observer", "ann", "--type", "2"});
  ASSERT_EQ(import.status, 0) << import.err;
  Expect_No_Password(import);

  Tool_Result stats = Run_Tool({"stats", "--db", server_});
  ASSERT_EQ(stats.status, 0) << stats.err;
  EXPECT_NE(stats.out.find("ann"), std::string::npos) << stats.out;
  EXPECT_NE(stats.out.find("Waypoint"), std::string::npos) << stats.out;

  Tool_Result csv = Run_Tool({"export", "--db", server_, "--format", "csv"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  EXPECT_GT(Lines_Of(csv.out).size(), 1u) << csv.out;

  // A second init finds the tables there and changes nothing.
  Tool_Result again = Run_Tool({"db", "init", server_});
  EXPECT_EQ(again.status, 1);
  Expect_No_Password(again);
  EXPECT_EQ(Run_Tool({"stats", "--db", server_}).out, stats.out);
}

TEST_F(Morvek_On_PostgreSQL, AServerWithoutTheTablesIsNamedWithoutItsPassword) {
  Tool_Result r = Run_Tool({"stats", "--db", server_});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("the server database is not a Morvek database"), std::string::npos) << r.err;
  Expect_No_Password(r);
}

}  // namespace
}  // namespace morvek::test
