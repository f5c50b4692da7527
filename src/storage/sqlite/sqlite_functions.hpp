#pragma once
// SQLite, loaded the first time a database file is opened rather than linked: a host (or
// a command such as `morvek decode`) that never opens a database does not load it. A
// host that links SQLite itself shares its one copy with the library: loading the
// library again gives the copy already there. Thread-safe; SQLite stays loaded for the
// life of the process.

#include <sqlite3.h>

#include <atomic>

namespace morvek::detail {

// The SQLite functions the engine calls, by their own names.
struct Sqlite_Functions {
  decltype(&::sqlite3_bind_double) sqlite3_bind_double;
  decltype(&::sqlite3_bind_int64) sqlite3_bind_int64;
  decltype(&::sqlite3_bind_null) sqlite3_bind_null;
  decltype(&::sqlite3_bind_text64) sqlite3_bind_text64;
  decltype(&::sqlite3_busy_handler) sqlite3_busy_handler;
  decltype(&::sqlite3_changes64) sqlite3_changes64;
  decltype(&::sqlite3_clear_bindings) sqlite3_clear_bindings;
  decltype(&::sqlite3_close_v2) sqlite3_close_v2;
  decltype(&::sqlite3_column_blob) sqlite3_column_blob;
  decltype(&::sqlite3_column_bytes) sqlite3_column_bytes;
  decltype(&::sqlite3_column_count) sqlite3_column_count;
  decltype(&::sqlite3_column_database_name) sqlite3_column_database_name;
  decltype(&::sqlite3_column_decltype) sqlite3_column_decltype;
  decltype(&::sqlite3_column_double) sqlite3_column_double;
  decltype(&::sqlite3_column_int64) sqlite3_column_int64;
  decltype(&::sqlite3_column_name) sqlite3_column_name;
  decltype(&::sqlite3_column_origin_name) sqlite3_column_origin_name;
  decltype(&::sqlite3_column_table_name) sqlite3_column_table_name;
  decltype(&::sqlite3_column_text) sqlite3_column_text;
  decltype(&::sqlite3_column_type) sqlite3_column_type;
  decltype(&::sqlite3_errmsg) sqlite3_errmsg;
  decltype(&::sqlite3_exec) sqlite3_exec;
  decltype(&::sqlite3_extended_errcode) sqlite3_extended_errcode;
  decltype(&::sqlite3_extended_result_codes) sqlite3_extended_result_codes;
  decltype(&::sqlite3_file_control) sqlite3_file_control;
  decltype(&::sqlite3_finalize) sqlite3_finalize;
  decltype(&::sqlite3_get_autocommit) sqlite3_get_autocommit;
  decltype(&::sqlite3_last_insert_rowid) sqlite3_last_insert_rowid;
  decltype(&::sqlite3_open_v2) sqlite3_open_v2;
  decltype(&::sqlite3_prepare_v2) sqlite3_prepare_v2;
  decltype(&::sqlite3_reset) sqlite3_reset;
  decltype(&::sqlite3_step) sqlite3_step;
  decltype(&::sqlite3_stmt_readonly) sqlite3_stmt_readonly;
  decltype(&::sqlite3_stmt_status) sqlite3_stmt_status;
  decltype(&::sqlite3_system_errno) sqlite3_system_errno;
  decltype(&::sqlite3_table_column_metadata) sqlite3_table_column_metadata;
};

// The functions once loaded (null before), and the first use that loads them.
extern std::atomic<const Sqlite_Functions*> sqlite_loaded;
const Sqlite_Functions& Load_Sqlite_Functions();

// SQLite (libsqlite3.so.0), loaded on first use. Raises error_number::Database naming the
// library and the loader's reason when it cannot be loaded, or lacks one of the functions.
// Inline: every call into SQLite goes through it, and once loaded it is one load.
inline const Sqlite_Functions& Sqlite() {
  const Sqlite_Functions* loaded = sqlite_loaded.load(std::memory_order_acquire);
  return loaded != nullptr ? *loaded : Load_Sqlite_Functions();
}

}  // namespace morvek::detail
