#pragma once
// The database a command works on: an SQLite file holding the library's four tables, or a
// server database named by a connection string ("Provider=PostgreSQL;Host=...;..."),
// made the calling thread's shared database through the connection string.

#include <string>
#include <vector>

#include "morvek/database.hpp"

namespace morvek::tool {

// "Data Source=..." for a file, quoted so that any path (";", quotes, blanks) names it.
std::string Connection_String_For(const std::string& path);

// True for a connection string rather than a file path: any of its "key=value" pairs
// (keys in any letter case, blanks around "=" and ";") names a provider or a server
// ("Host", "Port", "Database", "User ID", "Password", ...), wherever it stands.
bool Is_Connection_String(const std::string& database);
// The connection string of `database`: itself, or Connection_String_For a file.
std::string Connection_String_Of(const std::string& database);
// True when a connection string names a PostgreSQL server rather than an SQLite file.
bool Names_Server(const std::string& connection_string);
// How messages name a database: the path, or "the server database" (a connection string
// may hold a password, so it is never repeated).
std::string Database_Name(const std::string& database);

// True when the thread's database compares LIKE patterns without regard to ASCII letter
// case (SQLite); false on a PostgreSQL server, whose LIKE compares them as written.
bool Like_Ignores_Ascii_Case();

// Makes `path` (a file, or a connection string) the calling thread's database. Failure naming the
// file when it does not exist, cannot be opened, or is not a database of this library's schema.
void Use_Database(const std::string& path);

// A new database with the schema of `schema_version` (the current one unless a caller
// asks for an earlier) and the starter event types. Failure when the file (or on a
// server, the Morvek tables or any of them) exists or cannot be made; a failed creation
// leaves no file.
void Create_Starter_Database(const std::string& path,
                             int schema_version = Current_Schema_Version());

// The schema version of `database` (0: it holds no Morvek tables); Failure naming it
// when it cannot be opened.
int Schema_Version_Of(const std::string& database);

// The event types a new database starts with.
struct Starter_Type {
  int id;
  const char* name;
  int category;
  const char* icon;
};
const std::vector<Starter_Type>& Starter_Types();

// Runs the tool's own statements (no outside text in them) on one connection, in one
// transaction: all of them or none.
void Run_In_One_Transaction(const std::vector<std::string>& statements);

// The name of event type `id` ("" when the table lacks it).
std::string Event_Type_Name(int id);
// Failure unless EVENT_TYPES holds `id`; the message lists the types it holds.
void Require_Event_Type(int id);

}  // namespace morvek::tool
