#pragma once
// Making and moving a database's schema on any engine: a new database gets the base
// schema, every migration and the version mark in its creating transaction; an upgrade
// runs the migrations a database lacks, and the new mark, in one transaction.

#include "morvek/database.hpp"
#include "storage/engine.hpp"
#include "storage/schema_migration.hpp"

namespace morvek::detail {

// The version the migrations of `schema` bring a database to: 1 with none. Raises
// error_number::Database when they are not versions 2, 3, ... in order.
int Current_Version(const Engine_Schema& schema, const char* source);

// In the transaction open on `db`: the base schema and, for a `version` after 1, the
// migrations up to it and its mark (version 1 is the base schema alone, unmarked, as the
// first release made it). A version this library does not know raises
// error_number::Database.
void Install_Schema(Engine_Connection& db, const Engine_Schema& schema, int version,
                    const char* source);

// Brings the database `db` is open on (outside a transaction) to the current version of
// `schema` in one transaction: all of the missing migrations and the new mark, or
// nothing. A database at the current version is left as it is (before == after).
// Raises error_number::Database, changing nothing, for a database with no Morvek tables,
// one of a newer version (the text names both versions) or a migration that fails (the
// text names it and carries the engine's message, code and state).
Schema_Versions Upgrade_Schema(Engine_Connection& db, const Engine_Schema& schema,
                               const char* source);

}  // namespace morvek::detail
