/*
 * Turns what the user gives for a database, a file path or a connection string, into the calling
 * thread's database, then checks, creates and queries it. A small parser of key=value pairs
 * decides which of the two the text is, and a path is wrapped as a quoted Data Source.
 * Use_Database and Create_Starter_Database set the string on the thread's Database; connections
 * opened here afterwards take it from there, so one of the two has to run before any statement.
 * The statements go through the library's Connection and Recordset objects.
 */
#include "database_file.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "ascii_case.hpp"
#include "command_line.hpp"
#include "morvek/database.hpp"
#include "morvek/error.hpp"
#include "morvek/event_type.hpp"
#include "morvek/object.hpp"
#include "morvek/recordset.hpp"
#include "morvek/variant.hpp"

namespace morvek::tool {
namespace {

// Check_Tables probes these in order, so the first one that fails is the one its message is about.
const char* const Tables[] = {"GPS_READINGS", "GEOCODED_POINTS", "EVENT_TYPES", "GEOCODED_EVENTS"};

// The result is a view into the caller's text and lives no longer than that. The cast is needed
// because isspace is undefined for negative values, which bytes above 127 give where char is
// signed.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  return text;
}

// The pairs of `text` read as a connection string ("key = value; key='a;b'"): keys
// trimmed and in lower case, values trimmed and unquoted as the library reads them. A
// piece without "=" is left out.
std::vector<std::pair<std::string, std::string>> Pairs_Of(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t equals = text.find('=', at), semicolon = text.find(';', at);
    // No "=" is left, so the rest of the text cannot hold a pair.
    if (equals == std::string_view::npos) break;
    // A missing semicolon is npos, the largest value, and so never counts as coming first. In
    // "a;b=1" the semicolon is at 1 and "=" at 3: reading restarts at 2 and finds the key "b".
    if (semicolon < equals) {  // a piece without "="
      at = semicolon + 1;
      continue;
    }
    std::string key = Ascii_Lower(Trimmed(text.substr(at, equals - at)));
    std::size_t value_at = equals + 1;
    while (value_at < text.size() && text[value_at] == ' ') ++value_at;
    std::string value;
    if (value_at < text.size() && (text[value_at] == '"' || text[value_at] == '\'')) {
      const char quote = text[value_at++];
      while (value_at < text.size()) {
        // A doubled quote inside a quoted value stands for one quote: "a""b" reads as a"b. A
        // single one ends the value; without it the value runs to the end of the text.
        if (text[value_at] == quote) {
          if (value_at + 1 < text.size() && text[value_at + 1] == quote) {
            value += quote;
            value_at += 2;
            continue;
          }
          ++value_at;
          break;
        }
        value += text[value_at++];
      }
      // Searched again from behind the closing quote, because the semicolon found earlier may lie
      // inside the value. Text between the quote and the next semicolon is dropped.
      semicolon = text.find(';', value_at);
    } else {
      semicolon = text.find(';', value_at);
      value = Trimmed(text.substr(value_at, semicolon == std::string_view::npos
                                                ? std::string_view::npos
                                                : semicolon - value_at));
    }
    // Repeated keys are all kept, in their order; Names_Server goes by the first provider.
    pairs.emplace_back(std::move(key), std::move(value));
    if (semicolon == std::string_view::npos) break;
    at = semicolon + 1;
  }
  return pairs;
}

// The keys that only a connection string holds: a provider, or what names a server, a
// database on it, or who logs in.
bool Is_Connection_Key(const std::string& key) {
  // Written in lower case because Pairs_Of lowers the keys it returns. "data source" is not among
  // them, so text with that key alone counts as a file path.
  static const char* const keys[] = {"provider", "host",     "hostaddr",   "server",
                                     "port",     "database", "dbname",     "user",
                                     "user id",  "uid",      "username",   "user name",
                                     "password", "pwd",      "passfile",   "initial catalog",
                                     "service",  "sslmode",  "sslpassword"};
  for (const char* k : keys)
    if (key == k) return true;
  return false;
}

// Reads the thread's connection string at the time of the call, so the database must be set first.
// The caller closes the connection.
Object_Ref Open_Connection() {
  Object_Ref connection = Create_Object("Morvek.Connection");
  connection.Call("Open", {Variant(Database::Create()->ConnectionString())});
  return connection;
}

// Executes any statement by opening a recordset on it, including those that give no rows, such as
// INSERT or BEGIN. The statements of one transaction must all be given the same connection.
void Run(const Object_Ref& connection, const std::string& sql) {
  Create_Object("Morvek.Recordset").Call("Open", {Variant(sql), Variant(connection)});
}

}  // namespace

// Searches within the provider's name, so "PostgreSQL" and "Npgsql" both match. Without a provider
// the answer is false, as for the strings Connection_String_For makes.
bool Names_Server(const std::string& connection_string) {
  for (const auto& [key, value] : Pairs_Of(connection_string)) {
    if (key != "provider") continue;
    const std::string provider = Ascii_Lower(value);
    return provider.find("postgres") != std::string::npos ||
           provider.find("pgsql") != std::string::npos;
  }
  return false;
}

// Doubles each quote in the path, which Pairs_Of undoes: a;b"c.db becomes Data Source="a;b""c.db".
std::string Connection_String_For(const std::string& path) {
  std::string quoted = "\"";
  for (char c : path) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return "Data Source=" + quoted + "\"";
}

// A path may contain "=": run=3.db stays a file, since "run" is no connection key. A file named
// host=a.db is taken for a connection string unless written ./host=a.db, whose key is "./host".
bool Is_Connection_String(const std::string& database) {
  for (const auto& pair : Pairs_Of(database))
    if (Is_Connection_Key(pair.first)) return true;
  return false;
}

// Goes by the string set at the time of the call, so ask again after a change of database.
bool Like_Ignores_Ascii_Case() { return !Names_Server(Database::Create()->ConnectionString()); }

std::string Connection_String_Of(const std::string& database) {
  return Is_Connection_String(database) ? database : Connection_String_For(database);
}

std::string Database_Name(const std::string& database) {
  // A connection string may hold a password: messages never repeat it.
  return Is_Connection_String(database) ? "the server database" : database;
}

namespace {

// Opens the thread's database and reads each of the four tables; Failure naming the
// database (`name`; `opened` in "cannot open ...") when it cannot be opened or is not one
// of this library's.
void Check_Tables(const std::string& name, const std::string& opened) {
  try {
    Object_Ref connection = Open_Connection();
    for (const char* table : Tables) {
      try {
        // The condition is never true, so no rows come back however large the table is, yet a
        // missing table still raises an error.
        Run(connection, std::string("SELECT * FROM ") + table + " WHERE 1 = 0");
      } catch (const Error& e) {
        std::string why = e.Description();
        if (why.find("no such table") != std::string::npos) why = std::string("no table ") + table;
        throw Failure(name + " is not a Morvek database (" + why + ")");
      }
    }
    connection.Call("Close");
  } catch (const Error& e) {
    // Opening the connection may already report a file of another kind, before the first SELECT
    // does; both ways give the same wording.
    if (e.Description().find("not a database") != std::string::npos)
      throw Failure(name + " is not a Morvek database (" + e.Description() + ")");
    throw Failure("cannot open " + opened + ": " + e.Description());
  }
}

}  // namespace

// The connection string is set before the tables are checked, because the check opens its
// connection from it. It stays set when the check fails.
void Use_Database(const std::string& path) {
  if (Is_Connection_String(path)) {
    Database::Create()->Set_ConnectionString(Variant(path));
    Check_Tables(Database_Name(path), Database_Name(path));
    return;
  }
  struct stat st {};
  // SQLite's default way of opening creates a missing file, so the path is checked first, and the
  // message carries the system's reason.
  if (::stat(path.c_str(), &st) != 0)
    throw Failure("cannot open database " + path + ": " + std::strerror(errno));
  // stat succeeded here and left no error in errno, so the reason is named by hand.
  if (S_ISDIR(st.st_mode))
    throw Failure("cannot open database " + path + ": " + std::strerror(EISDIR));
  // Asks for read permission only: a file that cannot be written still serves commands that just
  // read.
  if (::access(path.c_str(), R_OK) != 0)
    throw Failure("cannot open database " + path + ": " + std::strerror(errno));
  Database::Create()->Set_ConnectionString(Variant(Connection_String_For(path)));
  Check_Tables(path, "database " + path);
}

// The ids are written into the table as they stand, and morvek demo saves its events under 1 and
// 2, so an id must keep its meaning.
const std::vector<Starter_Type>& Starter_Types() {
  static const std::vector<Starter_Type> types = {
      {1, "Track point", 1, "dot.ico"},
      {2, "Waypoint", 1, "flag.ico"},
      {3, "Sighting", 2, "eye.ico"},
      {4, "Hazard", 2, "warning.ico"},
  };
  return types;
}

int Schema_Version_Of(const std::string& database) {
  try {
    return Database_Schema_Version(Connection_String_Of(database));
  } catch (const Error& e) {
    throw Failure("cannot open " + Database_Name(database) + ": " + e.Description());
  }
}

void Create_Starter_Database(const std::string& path, int schema_version) {
  const bool server = Is_Connection_String(path);
  struct stat st {};
  // Here a failing stat is the normal case, a path still free. An existing plain file is left for
  // Create_Versioned_Database to deal with.
  if (!server && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    throw Failure("cannot create " + path + ": it is a directory");
  // A server database is there already: what tells whether it is ready is its tables.
  if (server) {
    if (const int version = Schema_Version_Of(path); version > 0)
      throw Failure(Database_Name(path) + " already holds the Morvek tables (schema version " +
                    std::to_string(version) + "): nothing was changed");
  }
  try {
    if (server) {
      Create_Versioned_Database(path, schema_version);
    } else {
      Create_Versioned_Database(Connection_String_For(path), schema_version);
    }
  } catch (const Error& e) {
    throw Failure(e.Description());
  }
  try {
    // Must come before the inserts, whose connection is opened from this string. The new database
    // remains the thread's own afterwards, which morvek demo relies on.
    Database::Create()->Set_ConnectionString(Variant(server ? path : Connection_String_For(path)));
    std::vector<std::string> rows;
    // Names and icons go between single quotes unchanged, so a starter type must not contain one.
    for (const Starter_Type& t : Starter_Types())
      rows.push_back(
          "INSERT INTO EVENT_TYPES (EVENT_TYPE_ID, NAME, EVENT_CATEGORY_ID, ICON) VALUES (" +
          std::to_string(t.id) + ", '" + t.name + "', " + std::to_string(t.category) + ", '" +
          t.icon + "')");
    Run_In_One_Transaction(rows);
  } catch (const Error& e) {
    // Reached only after Create_Versioned_Database has returned normally; its own failures leave
    // through the earlier catch and delete nothing. A server has no file to remove.
    if (!server) ::unlink(path.c_str());
    throw Failure("cannot create " + std::string(server ? "" : "the database ") +
                  Database_Name(path) + ": " + e.Description());
  }
}

void Run_In_One_Transaction(const std::vector<std::string>& statements) {
  Object_Ref connection = Open_Connection();
  // SQLite takes the write lock at once, so the transaction cannot fail half-way on it.
  Run(connection,
      Names_Server(Database::Create()->ConnectionString()) ? "BEGIN" : "BEGIN IMMEDIATE");
  // COMMIT is inside the try, so a commit that fails is rolled back like a failed statement. An
  // error from ROLLBACK is swallowed to let the original one reach the caller.
  try {
    for (const std::string& sql : statements) Run(connection, sql);
    Run(connection, "COMMIT");
  } catch (...) {
    try {
      Run(connection, "ROLLBACK");
    } catch (const Error&) {
      // The connection's close ends the transaction anyway.
    }
    connection.Call("Close");
    throw;
  }
  connection.Call("Close");
}

std::string Event_Type_Name(int id) {
  auto type = Event_Type::Create();
  try {
    type->Load_by_Id(id);
  } catch (const Database_Error&) {
    // Handled ahead of the wider Error, so that trouble with the database is not mistaken for an
    // unknown type.
    throw;
  } catch (const Error&) {
    return "";  // a row that does not convert names no type
  }
  return type->Name();
}

void Require_Event_Type(int id) {
  auto type = Event_Type::Create();
  type->Load_by_Id(id);
  // A missing row shows as category -1 together with an empty name; a row with only one of these
  // is accepted.
  if (type->Category_Id() != -1 || !type->Name().empty()) return;
  Object_Ref connection = Open_Connection();
  Object_Ref rows = Create_Object("Morvek.Recordset");
  rows.Call("Open",
            {Variant("SELECT * FROM EVENT_TYPES ORDER BY EVENT_TYPE_ID"), Variant(connection)});
  std::string known;
  // Reuses the one Event_Type object for each row and builds a list such as "1 Track point, 2
  // Waypoint". The id is taken from the recordset's field, the name from the object.
  for (; !rows.Get("EOF").To_Boolean(); rows.Call("MoveNext")) {
    type->Load_from_Recordset(rows);
    Object_Ref fields = rows.Get("Fields").To_Object();
    known += (known.empty() ? "" : ", ") +
             fields.Call("Item", {Variant("EVENT_TYPE_ID")}).To_Object().Get("Value").To_String() +
             " " + type->Name();
  }
  rows.Call("Close");
  connection.Call("Close");
  throw Failure("event type " + std::to_string(id) + " is not in the database" +
                (known.empty() ? std::string(" (it holds none)") : " (it holds " + known + ")"));
}

}  // namespace morvek::tool
