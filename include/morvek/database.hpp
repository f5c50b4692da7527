#pragma once
// morvek::Database ("Morvek.Database"): the host's way to the calling thread's shared
// connection string, which every load, save and delete of that thread uses. Each thread
// has its own string, empty until set on that thread.
//
// Connections: the library keeps one connection open per thread and connection string
// between calls, so that a run of loads and saves opens its database once, with its
// prepared statements. Each call still gives what a connection of its own would give:
// a changed shared string is used from the next call on; a database file deleted,
// replaced, renamed or given other permissions between calls gives what opening it anew
// gives; a write is on disk when its Save returns; other connections' writes are seen by
// the next call (a kept connection holds no lock between calls); a call that fails
// closes its connection. Close_Thread_Connections ends them earlier than the thread's end.
// A process made by fork() opens connections of its own and leaves its parent's alone.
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

  const Member_List& Describe() const override;

 private:
  std::string default_;
};

// Creates a new SQLite database file at `path` with the library's four tables
// (GPS_READINGS, GEOCODED_POINTS, EVENT_TYPES, GEOCODED_EVENTS) and their indexes, exactly
// as the first release made them: schema version 1, which every later library reads and
// writes (a reading's complete-fix fields and geofence regions need a later version:
// pass it, or bring the file up with Upgrade_Database).
// Raises error_number::Database when the file already exists (it is left untouched) or
// cannot be created; a failed creation leaves no file behind.
//
//   morvek::Create_Database("trip.db");                                   // version 1
//   morvek::Create_Versioned_Database("Data Source=trip.db",
//                                     morvek::Current_Schema_Version());  // the newest
MORVEK_EXPORT void Create_Database(const std::string& path);

// The same for the database `connection_string` names: for SQLite ("Data Source=FILE")
// a new file as above; for PostgreSQL ("Provider=PostgreSQL;Host=...;Database=...") the
// four tables, their indexes, the DAY_SERIAL domain and the citext extension (when
// missing) in the existing database, in the first schema of its search path (and, for a
// version after 1, the migrations and the version view), in one transaction. Raises
// error_number::Database when the file or a table exists already (nothing is changed
// then) or the database cannot be reached; texts never hold the password.
MORVEK_EXPORT void Create_Database_For_Connection(const std::string& connection_string);

// Create_Database_For_Connection at `schema_version` (1 to Current_Schema_Version();
// another raises error_number::Database): the first release's schema, then the
// migrations up to that version and its mark, in the creating transaction.
MORVEK_EXPORT void Create_Versioned_Database(const std::string& connection_string,
                                             int schema_version);

// Schema versions. Each database records the version of the library's schema it holds:
// an SQLite file in its header (PRAGMA user_version), a PostgreSQL schema in the one-row
// view MORVEK_SCHEMA_VERSION beside the tables. A database made before versions were kept
// has no mark and is version 1. The functions above write the version asked for; loads,
// saves and deletes never read or write it, and work on a database of any version that
// has the tables and columns they use.
struct Schema_Versions {
  int before = 0;  // the database's version when the call began
  int after = 0;   // and when it returned (the same when nothing was to do)
};

// The version a database this library creates has, and Upgrade_Database brings one to.
MORVEK_EXPORT int Current_Schema_Version() noexcept;

// The schema version of the database `connection_string` names (as Create_Database_For_
// Connection takes it): 0 when it holds no Morvek tables, 1 for one made before versions
// were kept. Raises error_number::Database when the database cannot be opened.
MORVEK_EXPORT int Database_Schema_Version(const std::string& connection_string);

// Brings the database `connection_string` names to Current_Schema_Version() in one
// transaction: every migration it lacks and the new mark, or nothing at all. A database
// at the current version is left as it is (before == after). Raises error_number::Database
// and changes nothing for a database that cannot be opened, holds no Morvek tables, has a
// newer version than this library knows (the text names both versions) or whose upgrade
// fails (the text names the migration and gives the engine's message). A second upgrade
// of the same database at the same time waits for the first one, then finds it current.
MORVEK_EXPORT Schema_Versions Upgrade_Database(const std::string& connection_string);

// Closes the calling thread's kept-open connections (they also close when the thread
// ends); the next call opens its database anew. A connection an open Batch_Scope uses
// closes when the scope ends.
MORVEK_EXPORT void Close_Thread_Connections() noexcept;

// Many loads, saves and deletes of one thread as one write transaction, for work such as
// an import that writes thousands of rows (each Save on its own waits for the disk):
//
//   {
//     morvek::Batch_Scope batch;  // opens the database and takes its write lock
//     for (auto& event : events) event->Save();
//     batch.Commit();             // all of it on disk; without Commit none of it stays
//   }
//
// What a host can rely on:
// - From construction until Commit, every load, save and delete of the calling thread
//   runs on the scope's connection (opened with the thread's shared connection string
//   when the scope began) in its one write transaction, and sees the writes made in it.
//   Other connections (threads, processes) see none of them until Commit. On SQLite
//   their writes wait for the scope's write lock on the file (up to 10 seconds each,
//   then fail "database is locked"); on PostgreSQL only writes of the rows the scope
//   wrote wait. A Save inside the scope is not yet on disk when it returns.
// - Commit makes everything written in the scope durable at once and ends the batch:
//   later calls of the thread run on their own again. A second Commit does nothing.
// - Ending the scope without Commit (also by an exception) writes nothing of it: every
//   row it inserted, updated or deleted is as it was before the scope, and every object
//   saved in it gets back the Id and changed flag it had before its first save in the
//   scope. So no object keeps the identifier of a row that was rolled back: a reading,
//   point or event that was new is new again (Id -1, changed) and saves as a new row
//   later; a stored one keeps its Id and is marked changed, so a later Save writes its
//   values again. An object whose Delete ran in the scope stays blank (its row is back);
//   objects loaded in the scope keep what they loaded.
// - When a load, save or delete fails in the scope (an error of the database, or a row
//   whose values do not convert), all of the batch is rolled back at once as above and
//   the error reaches the caller. The scope is then spent: every later load, save or
//   delete of the thread raises error_number::Database until the scope ends, and so
//   does Commit. A check that fails before the database is reached (an event without a
//   reading raises 91) leaves the batch as it was. A Commit that fails rolls everything
//   back the same way and raises.
// - A Batch_Scope made while another is open on the thread joins it: its Commit does
//   nothing of its own, and ending it without Commit fails the outer batch (rolled back,
//   spent).
// - Objects made by Create (or by class name) may be released before the scope ends; an
//   object not held by a shared_ptr must outlive the scope. The scope belongs to the
//   thread that made it and ends there; a process must not fork() while one is open.
// Construction raises the errors of opening the database, and on SQLite
// error_number::Database ("database is locked") when another connection keeps the
// write lock past 10 seconds.
class MORVEK_EXPORT Batch_Scope {
 public:
  Batch_Scope();
  ~Batch_Scope();
  Batch_Scope(const Batch_Scope&) = delete;
  Batch_Scope& operator=(const Batch_Scope&) = delete;

  void Commit();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace morvek
