#pragma once
// The PostgreSQL engine: a libpq connection to a server named by a connection string
// whose Provider names PostgreSQL.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "storage/connection_string.hpp"
#include "storage/engine.hpp"
#include "storage/postgres/postgres_session.hpp"

namespace morvek::detail {

// The libpq keywords and values a connection string gives, and how libpq's texts about
// them are shown without a password, before anything goes to the network.
struct Postgres_Parameters {
  std::vector<std::pair<std::string, std::string>> parameters;  // keyword, value
  Pg_Redaction redaction;
};
// The checks and refusals of Open_Postgres below, without connecting.
Postgres_Parameters Prepare_Postgres_Parameters(const Connection_Settings& settings,
                                                const char* source);

// Connects as `settings` say. The keys, in any letter case:
//   Host, Server or Data Source -> host      Port -> port
//   Database, Initial Catalog   -> dbname    User ID, UID, User, Username -> user
//   Password, Pwd               -> password  Persist Security Info: ignored
// and every libpq keyword (sslmode, connect_timeout, options, application_name, ...)
// as it is. Another key raises error_number::Database naming it, and so does a value
// other than a password's that holds "pwd" or "password" (most likely a password pair
// swallowed by a missing ";", which libpq's texts could show) or a NUL. Unless given,
// connect_timeout is 10 seconds; the client encoding is always UTF-8. Failures raise
// error_number::Database with libpq's text and state 08001; no text holds the password.
std::unique_ptr<Engine_Connection> Open_Postgres(const Connection_Settings& settings,
                                                 const char* source);

}  // namespace morvek::detail
