#pragma once
// What an engine's registry entry says about its schema: the base schema (version 1), the
// migrations that follow it, and where the engine keeps a database's version.
//
// A migration is SQL of the library's own that brings a database from version - 1 to
// version. It runs inside the transaction of the upgrade (or of the creation), so it holds
// no BEGIN, COMMIT or ROLLBACK of its own.

#include <span>

namespace morvek::detail {

class Engine_Connection;

struct Schema_Migration {
  int version;       // the version the database has after it
  const char* file;  // its file under schema/migrations/<engine>/, for messages
  const char* sql;
};

struct Engine_Schema {
  // Version 1: the tables, columns and indexes of the first release.
  const char* base_sql;
  // Versions 2, 3, ... in order.
  std::span<const Schema_Migration> migrations;
  // The version of the database `db` is open on: 0 when it holds no Morvek tables, 1 for
  // one that has them but no version mark (made before versions were kept). Raises the
  // engine's errors.
  int (*read_version)(Engine_Connection& db, const char* source);
  // Marks the database with `version`, inside the open transaction.
  void (*write_version)(Engine_Connection& db, int version, const char* source);
  // Begins the transaction of a schema change, holding what keeps a second change of the
  // same database waiting until it ends (so that two upgrades run one after the other).
  void (*begin_change)(Engine_Connection& db, const char* source);
};

}  // namespace morvek::detail
