#pragma once
// The fixture of a suite run on every engine of this build: Db() is the test's fresh
// database, the thread's shared database while the test runs. A suite derives from
// Engine_Test and is instantiated with
//   INSTANTIATE_TEST_SUITE_P(Engines, Suite, test::All_Engines(), test::Engine_Name);
// Case names then end in the engine's name; those ending in PostgreSQL need the program's
// private cluster and run together (tests/CMakeLists.txt). When the cluster cannot start
// they fail, unless the environment variable MORVEK_SKIP_POSTGRES is set, when they are
// skipped with the reason.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/engine_database.hpp"
#include "support/test_engines.hpp"
#if MORVEK_WITH_POSTGRES
#include "support/require_postgres_cluster.hpp"
#endif

namespace morvek::test {

inline auto All_Engines() { return ::testing::ValuesIn(Engines()); }
inline std::string Engine_Name(const ::testing::TestParamInfo<Engine>& info) {
  return std::string(info.param.Name());
}

class Engine_Test : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
#if MORVEK_WITH_POSTGRES
    if (GetParam() == Engine::PostgreSQL) {
      Require_Postgres_Cluster();
      if (IsSkipped() || HasFatalFailure()) return;
    }
#endif
    db_ = std::make_unique<Engine_Database>(GetParam());
  }
  void TearDown() override { db_.reset(); }
  // True when SetUp did not give the test a database (skipped or failed).
  bool No_Database() const { return db_ == nullptr; }

  Engine_Database& Db() const { return *db_; }
  // The test's database brought to the current schema version (it starts at version 1,
  // the four tables as the first release made them, as Create_Database makes them).
  void Use_Current_Schema() const { Upgrade_Database(db_->Connection_String()); }
  bool Is_Sqlite() const { return GetParam() == Engine::SQLite; }

 private:
  std::unique_ptr<Engine_Database> db_;
};

}  // namespace morvek::test
