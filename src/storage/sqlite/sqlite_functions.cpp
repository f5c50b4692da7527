/*
 * Loads the SQLite shared library at run time and collects the addresses of its functions in one
 * table, through which the engine's code calls SQLite. The first call of Load_Sqlite_Functions
 * does the loading and keeps the outcome, good or bad, for the life of the process. Later calls
 * return the same table or raise the same failure again. After a success the table's address is
 * also published in an atomic pointer.
 */
#include "storage/sqlite/sqlite_functions.hpp"

#include <string>

#include "common/run_time_library.hpp"
#include "storage/engine_error.hpp"

namespace morvek::detail {
namespace {

using Loaded = Loaded_Functions<Sqlite_Functions>;

// Hands a failure back as text instead of throwing: a static whose initialiser throws is
// initialised again at the next call, while a returned failure is kept.
Loaded Load_Sqlite() {
  Loaded loaded;
  Run_Time_Library library("libsqlite3.so.0", "The SQLite library", "libsqlite3-0");
  Sqlite_Functions& f = loaded.functions;
  // The chain stops at the first name that fails to bind, leaving the later ones unbound, so the
  // table is usable only when all succeed. The result itself is not read, as the failure text
  // below decides. A function added to the table needs its own line here.
  [[maybe_unused]] const bool all =
      library.Bind("sqlite3_bind_double", f.sqlite3_bind_double) &&
      library.Bind("sqlite3_bind_int64", f.sqlite3_bind_int64) &&
      library.Bind("sqlite3_bind_null", f.sqlite3_bind_null) &&
      library.Bind("sqlite3_bind_text64", f.sqlite3_bind_text64) &&
      library.Bind("sqlite3_busy_handler", f.sqlite3_busy_handler) &&
      library.Bind("sqlite3_changes64", f.sqlite3_changes64) &&
      library.Bind("sqlite3_clear_bindings", f.sqlite3_clear_bindings) &&
      library.Bind("sqlite3_close_v2", f.sqlite3_close_v2) &&
      library.Bind("sqlite3_column_blob", f.sqlite3_column_blob) &&
      library.Bind("sqlite3_column_bytes", f.sqlite3_column_bytes) &&
      library.Bind("sqlite3_column_count", f.sqlite3_column_count) &&
      library.Bind("sqlite3_column_database_name", f.sqlite3_column_database_name) &&
      library.Bind("sqlite3_column_decltype", f.sqlite3_column_decltype) &&
      library.Bind("sqlite3_column_double", f.sqlite3_column_double) &&
      library.Bind("sqlite3_column_int64", f.sqlite3_column_int64) &&
      library.Bind("sqlite3_column_name", f.sqlite3_column_name) &&
      library.Bind("sqlite3_column_origin_name", f.sqlite3_column_origin_name) &&
      library.Bind("sqlite3_column_table_name", f.sqlite3_column_table_name) &&
      library.Bind("sqlite3_column_text", f.sqlite3_column_text) &&
      library.Bind("sqlite3_column_type", f.sqlite3_column_type) &&
      library.Bind("sqlite3_errmsg", f.sqlite3_errmsg) &&
      library.Bind("sqlite3_exec", f.sqlite3_exec) &&
      library.Bind("sqlite3_extended_errcode", f.sqlite3_extended_errcode) &&
      library.Bind("sqlite3_extended_result_codes", f.sqlite3_extended_result_codes) &&
      library.Bind("sqlite3_file_control", f.sqlite3_file_control) &&
      library.Bind("sqlite3_finalize", f.sqlite3_finalize) &&
      library.Bind("sqlite3_get_autocommit", f.sqlite3_get_autocommit) &&
      library.Bind("sqlite3_last_insert_rowid", f.sqlite3_last_insert_rowid) &&
      library.Bind("sqlite3_open_v2", f.sqlite3_open_v2) &&
      library.Bind("sqlite3_prepare_v2", f.sqlite3_prepare_v2) &&
      library.Bind("sqlite3_reset", f.sqlite3_reset) &&
      library.Bind("sqlite3_step", f.sqlite3_step) &&
      library.Bind("sqlite3_stmt_readonly", f.sqlite3_stmt_readonly) &&
      library.Bind("sqlite3_stmt_status", f.sqlite3_stmt_status) &&
      library.Bind("sqlite3_system_errno", f.sqlite3_system_errno) &&
      library.Bind("sqlite3_table_column_metadata", f.sqlite3_table_column_metadata);
  // The version hint is added only when the library opened but a function was missing; a library
  // that did not open keeps its own text.
  loaded.failure = library.Failure();
  // Every function bound here is in SQLite 3.37 and later.
  if (library.Opened() && !loaded.failure.empty())
    loaded.failure += " (a version of SQLite older than 3.37)";
  // The pointers are used after `library` is destroyed here, so the shared library has to stay
  // loaded beyond that.
  return loaded;
}

}  // namespace

// Null until a load has succeeded, and still null after a failed one.
std::atomic<const Sqlite_Functions*> sqlite_loaded{nullptr};

const Sqlite_Functions& Load_Sqlite_Functions() {
  // A static's initialisation runs once, whichever thread comes first.
  static const Loaded loaded = Load_Sqlite();
  if (!loaded.failure.empty())
    throw Database_Error(error_number::Database, kConnectionSource, loaded.failure);
  // Release order lets a thread that reads the pointer with acquire see the filled table behind
  // it. Each successful call stores the same address again, which changes nothing.
  sqlite_loaded.store(&loaded.functions, std::memory_order_release);
  return loaded.functions;
}

}  // namespace morvek::detail
