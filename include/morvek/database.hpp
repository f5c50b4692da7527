#pragma once
// morvek::Database ("Morvek.Database"): the host's way to the calling thread's shared
// connection string, which every load, save and delete of that thread opens its own
// connection with. Each thread has its own string, empty until set on that thread.
//
// Connection strings: "key=value" pairs separated by ";", keys in any letter case,
// values may be quoted with ' or " (a doubled quote is a literal one). "Data Source"
// names an existing SQLite database file; Provider may be absent,
// "Microsoft.Jet.OLEDB.4.0" or any provider naming SQLite. Example:
//   db->Set_ConnectionString(Variant("Data Source=/var/lib/app/morvek.db"));
// A Provider naming PostgreSQL ("PostgreSQL", "Npgsql") reaches a server instead, with
// Host (or Server), Port, Database, User ID and Password and any libpq keyword:
//   "Provider=PostgreSQL;Host=db.example;Database=field;User ID=unit7;Password=...;"
//   "sslmode=verify-full"
// (see morvek/recordset.hpp for the engine's behaviour).
//
// Threads: a Database object belongs to the thread that created it; what it reads and
// writes is always the calling thread's string.

#include <memory>
#include <string>
#include "morvek/export.hpp"

#include "morvek/object.hpp"
#include "morvek/variant.hpp"

namespace morvek {

class MORVEK_EXPORT Database : public Object {
 public:
  // Use Create() (or Create_Object("Morvek.Database")). Creating or releasing a Database
  // does not change the shared string.
  Database();
  static std::shared_ptr<Database> Create();

  // The calling thread's shared connection string ("" until set on this thread).
  std::string ConnectionString() const;
  // Converts `value` with To_String (the number 5 becomes "5") and makes it the calling
  // thread's shared string. Null raises error 94 and keeps the previous string.
  void Set_ConnectionString(const Variant& value);

  // The string built at creation: the Jet provider, an empty password, and the file
  // Morvek.mdb in the folder of the library's own file. Nothing in the library uses it;
  // a host may pass it to Set_ConnectionString.
  const std::string& Default_Connection_String() const noexcept { return default_; }

  Variant Invoke(std::string_view member, Invoke_Kind kind, Args& args) override;

 private:
  std::string default_;
};

// Creates a new SQLite database file at `path` with the library's four tables
// (GPS_READINGS, GEOCODED_POINTS, EVENT_TYPES, GEOCODED_EVENTS) and their indexes.
// Raises error_number::Database when the file already exists (it is left untouched) or
// cannot be created; a failed creation leaves no file behind.
MORVEK_EXPORT void Create_Database(const std::string& path);

// The same for the database `connection_string` names: for SQLite ("Data Source=FILE")
// a new file as above; for PostgreSQL ("Provider=PostgreSQL;Host=...;Database=...") the
// four tables, their indexes, the DAY_SERIAL domain and the citext extension (when
// missing) in the existing database, in the first schema of its search path, in one
// transaction. Raises error_number::Database when the file or a table exists already
// (nothing is changed then) or the database cannot be reached; texts never hold the
// password.
MORVEK_EXPORT void Create_Database_For_Connection(const std::string& connection_string);

}  // namespace morvek
