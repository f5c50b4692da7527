#pragma once
// The PostgreSQL engine: a libpq connection to a server named by a connection string
// whose Provider names PostgreSQL.

#include <memory>

#include "storage/connection_string.hpp"
#include "storage/engine.hpp"

namespace morvek::detail {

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
