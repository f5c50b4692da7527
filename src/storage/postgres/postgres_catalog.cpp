// What the PostgreSQL engine learns from the server's catalog, once per session: types
// (a domain as the type it is made from), the table columns result columns read, and
// primary keys.

#include <cstring>

#include "storage/postgres/postgres_libpq.hpp"
#include "storage/postgres/postgres_session.hpp"

namespace morvek::detail {
namespace {

// Writes the items as a PostgreSQL array literal: "16400" and "16401" give "{16400,16401}", and no
// items give "{}". Nothing is quoted or escaped, so it suits only items such as the decimal
// numbers passed here, not free text.
std::string Array_Text(const std::vector<std::string>& items) {
  std::string text = "{";
  for (std::size_t i = 0; i < items.size(); ++i) text += (i > 0 ? "," : "") + items[i];
  return text + "}";
}

// Reads four neighbouring columns from `first_column` on, in a fixed order: name, domain flag,
// category, base type. Both catalog queries must select them in that order. The base is taken as
// the catalog has it, which is 0 for a type that is not a domain, so each caller then puts the
// type's own oid there.
Pg_Type Type_Of_Row(const PGresult* rows, int row, int first_column) {
  Pg_Type type;
  type.name = Libpq().PQgetvalue(rows, row, first_column);
  type.domain = std::strcmp(Libpq().PQgetvalue(rows, row, first_column + 1), "t") == 0;
  type.category = Libpq().PQgetvalue(rows, row, first_column + 2)[0];
  type.base = static_cast<unsigned>(std::stoul(Libpq().PQgetvalue(rows, row, first_column + 3)));
  return type;
}

}  // namespace

// Asks the session's cache first, then the built-in types, and queries the server only when both
// lack the oid.
const Pg_Type& Postgres_Session::Type(unsigned oid, const char* source) {
  if (auto known = types_.find(oid); known != types_.end()) return known->second;
  if (std::optional<Pg_Type> builtin = Builtin_Pg_Type(oid))
    return types_.emplace(oid, *builtin).first->second;
  Look_Up_Types({oid}, source);
  if (auto found = types_.find(oid); found != types_.end()) return found->second;
  // An oid the catalog has no row for is remembered too, nameless and as its own base, so asking
  // again finds it in the cache.
  return types_.emplace(oid, Pg_Type{"", oid, 'X', false}).first->second;
}

// Fetches all the unknown oids with one query; those cached or built in are left out, and when
// none remain the server is not asked.
void Postgres_Session::Look_Up_Types(const std::vector<unsigned>& oids, const char* source) {
  std::vector<std::string> wanted;
  for (unsigned oid : oids)
    if (types_.count(oid) == 0 && !Builtin_Pg_Type(oid)) wanted.push_back(std::to_string(oid));
  if (wanted.empty()) return;
  Pg_Result rows = Query(
      "SELECT oid::int8, typname, typtype = 'd', typcategory, typbasetype::int8 "
      "FROM pg_catalog.pg_type WHERE oid = ANY ($1::oid[])",
      {Array_Text(wanted)}, source);
  for (int row = 0; row < Libpq().PQntuples(rows.get()); ++row) {
    Pg_Type type = Type_Of_Row(rows.get(), row, 1);
    const auto oid = static_cast<unsigned>(std::stoul(Libpq().PQgetvalue(rows.get(), row, 0)));
    // Being its own base marks the end of a chain, which the loop below tests for.
    if (!type.domain) type.base = oid;
    types_[oid] = type;
  }
  // A domain reads and writes as the type it is made from, however deep.
  for (auto& [oid, type] : types_)
    if (type.domain && types_.count(type.base) == 0 && !Builtin_Pg_Type(type.base))
      Look_Up_Types({type.base}, source);
  // Shortens each chain until the base is no longer a domain. With domain 50001 over domain 50002
  // over enum 50003, the base of 50001 goes from 50002 to 50003; 50003 is its own base, so the
  // next pass stops. One domain takes at most eight steps.
  for (auto& [oid, type] : types_)
    for (int depth = 0; type.domain && depth < 8; ++depth) {
      const Pg_Type& base = Type(type.base, source);
      if (base.base == type.base) break;
      type.base = base.base;
    }
}

// Reads the cache alone: nullptr means that Look_Up_Origins has not been run for this column or
// that the catalog had no row for it.
const Pg_Column_Origin* Postgres_Session::Origin(unsigned table, int column) const {
  auto found = origins_.find({table, column});
  return found != origins_.end() ? &found->second : nullptr;
}

void Postgres_Session::Look_Up_Origins(const std::vector<std::pair<unsigned, int>>& columns,
                                       const char* source) {
  // Parallel lists that unnest pairs up again by position, so both must grow together: columns 1
  // and 3 of table 16400 become "{16400,16400}" and "{1,3}".
  std::vector<std::string> tables, numbers;
  for (const auto& [table, column] : columns) {
    if (origins_.count({table, column}) != 0) continue;
    tables.push_back(std::to_string(table));
    numbers.push_back(std::to_string(column));
  }
  if (tables.empty()) return;
  Pg_Result rows = Query(
      "SELECT a.attrelid::int8, a.attnum::int4, n.nspname, c.relname, a.attname, "
      "t.oid::int8, t.typname, t.typtype = 'd', t.typcategory, t.typbasetype::int8 "
      "FROM unnest($1::oid[], $2::int2[]) AS w (rel, num) "
      "JOIN pg_catalog.pg_attribute a ON a.attrelid = w.rel AND a.attnum = w.num "
      "JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
      "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
      "JOIN pg_catalog.pg_type t ON t.oid = a.atttypid",
      {Array_Text(tables), Array_Text(numbers)}, source);
  for (int row = 0; row < Libpq().PQntuples(rows.get()); ++row) {
    const PGresult* r = rows.get();
    Pg_Column_Origin origin;
    origin.schema = Libpq().PQgetvalue(r, row, 2);
    origin.table = Libpq().PQgetvalue(r, row, 3);
    origin.column = Libpq().PQgetvalue(r, row, 4);
    const auto type_oid = static_cast<unsigned>(std::stoul(Libpq().PQgetvalue(r, row, 5)));
    if (std::optional<Pg_Type> builtin = Builtin_Pg_Type(type_oid)) {
      origin.type = *builtin;
    } else {
      origin.type = Type_Of_Row(r, row, 6);
      if (!origin.type.domain) origin.type.base = type_oid;
      // This may run another query while `rows` is still being read; a libpq result is held apart
      // from the connection, so its rows stay readable.
      if (origin.type.domain) origin.type.base = Type(origin.type.base, source).base;
    }
    const auto table = static_cast<unsigned>(std::stoul(Libpq().PQgetvalue(r, row, 0)));
    const int column = std::stoi(Libpq().PQgetvalue(r, row, 1));
    origins_[{table, column}] = std::move(origin);
  }
}

// Gives the key's columns in key order, not table order: a key declared as (b, a) yields b, then
// a. The names are compared exactly, letter case included, so they must be spelled as the catalog
// stores them.
std::vector<std::string> Postgres_Session::Primary_Key(const std::string& schema,
                                                       const std::string& table,
                                                       const char* source) {
  if (auto known = keys_.find({schema, table}); known != keys_.end()) return known->second;
  Pg_Result rows = Query(
      "SELECT a.attname FROM pg_catalog.pg_index i "
      "JOIN pg_catalog.pg_class c ON c.oid = i.indrelid "
      "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
      "CROSS JOIN LATERAL unnest(i.indkey::int2[]) WITH ORDINALITY AS k (num, position) "
      "JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid AND a.attnum = k.num "
      "WHERE i.indisprimary AND n.nspname = $1 AND c.relname = $2 ORDER BY k.position",
      {schema, table}, source);
  std::vector<std::string> names;
  for (int row = 0; row < Libpq().PQntuples(rows.get()); ++row)
    names.emplace_back(Libpq().PQgetvalue(rows.get(), row, 0));
  // An empty list is kept as well, so a table without a primary key is not queried for again.
  keys_[{schema, table}] = names;
  return names;
}

}  // namespace morvek::detail
