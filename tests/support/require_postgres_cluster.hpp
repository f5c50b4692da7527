#pragma once
// The check that opens every case needing the program's private PostgreSQL cluster: when
// the cluster did not start the case fails, unless the environment variable
// MORVEK_SKIP_POSTGRES is set, when it is skipped with the reason. The skip or failure is
// recorded in the helper, so the caller returns after it:
//   Require_Postgres_Cluster();
//   if (IsSkipped() || HasFatalFailure()) return;

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/postgres_cluster.hpp"

namespace morvek::test {

inline void Require_Postgres_Cluster() {
  const Postgres_Cluster& cluster = Postgres_Cluster::Get();
  if (cluster.Running()) return;
  const char* skip = std::getenv("MORVEK_SKIP_POSTGRES");
  if (skip != nullptr && *skip != '\0')
    GTEST_SKIP() << "PostgreSQL cases skipped (MORVEK_SKIP_POSTGRES is set): " << cluster.Failure();
  FAIL() << "The private PostgreSQL cluster did not start (set MORVEK_SKIP_POSTGRES to "
            "skip these cases): "
         << cluster.Failure();
}

}  // namespace morvek::test
