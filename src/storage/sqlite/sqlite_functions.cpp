#include "storage/sqlite/sqlite_functions.hpp"

#include <dlfcn.h>

#include <string>

#include "storage/engine_error.hpp"

namespace morvek::detail {
namespace {

constexpr const char* kLibrary = "libsqlite3.so.0";

struct Loaded {
  Sqlite_Functions functions{};
  std::string failure;  // why it could not be loaded; empty once loaded
};

template <class Function>
bool Load(void* library, const char* name, Function& function, std::string& failure) {
  void* symbol = ::dlsym(library, name);
  if (symbol == nullptr) {
    failure = std::string("The SQLite library ") + kLibrary + " has no " + name +
              " (a version of SQLite older than 3.37)";
    return false;
  }
  function = reinterpret_cast<Function>(symbol);
  return true;
}

Loaded Load_Sqlite() {
  Loaded loaded;
  // Never closed: connections and statements may live until the process ends.
  void* library = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = ::dlerror();
    loaded.failure = std::string("The SQLite library ") + kLibrary + " cannot be loaded (" +
                     (why != nullptr ? why : "unknown reason") + "); install Debian's libsqlite3-0";
    return loaded;
  }
  Sqlite_Functions& f = loaded.functions;
  std::string& why = loaded.failure;
  [[maybe_unused]] const bool all =
      Load(library, "sqlite3_bind_double", f.sqlite3_bind_double, why) &&
      Load(library, "sqlite3_bind_int64", f.sqlite3_bind_int64, why) &&
      Load(library, "sqlite3_bind_null", f.sqlite3_bind_null, why) &&
      Load(library, "sqlite3_bind_text64", f.sqlite3_bind_text64, why) &&
      Load(library, "sqlite3_busy_handler", f.sqlite3_busy_handler, why) &&
      Load(library, "sqlite3_changes64", f.sqlite3_changes64, why) &&
      Load(library, "sqlite3_clear_bindings", f.sqlite3_clear_bindings, why) &&
      Load(library, "sqlite3_close_v2", f.sqlite3_close_v2, why) &&
      Load(library, "sqlite3_column_blob", f.sqlite3_column_blob, why) &&
      Load(library, "sqlite3_column_bytes", f.sqlite3_column_bytes, why) &&
      Load(library, "sqlite3_column_count", f.sqlite3_column_count, why) &&
      Load(library, "sqlite3_column_database_name", f.sqlite3_column_database_name, why) &&
      Load(library, "sqlite3_column_decltype", f.sqlite3_column_decltype, why) &&
      Load(library, "sqlite3_column_double", f.sqlite3_column_double, why) &&
      Load(library, "sqlite3_column_int64", f.sqlite3_column_int64, why) &&
      Load(library, "sqlite3_column_name", f.sqlite3_column_name, why) &&
      Load(library, "sqlite3_column_origin_name", f.sqlite3_column_origin_name, why) &&
      Load(library, "sqlite3_column_table_name", f.sqlite3_column_table_name, why) &&
      Load(library, "sqlite3_column_text", f.sqlite3_column_text, why) &&
      Load(library, "sqlite3_column_type", f.sqlite3_column_type, why) &&
      Load(library, "sqlite3_errmsg", f.sqlite3_errmsg, why) &&
      Load(library, "sqlite3_exec", f.sqlite3_exec, why) &&
      Load(library, "sqlite3_extended_errcode", f.sqlite3_extended_errcode, why) &&
      Load(library, "sqlite3_extended_result_codes", f.sqlite3_extended_result_codes, why) &&
      Load(library, "sqlite3_file_control", f.sqlite3_file_control, why) &&
      Load(library, "sqlite3_finalize", f.sqlite3_finalize, why) &&
      Load(library, "sqlite3_get_autocommit", f.sqlite3_get_autocommit, why) &&
      Load(library, "sqlite3_last_insert_rowid", f.sqlite3_last_insert_rowid, why) &&
      Load(library, "sqlite3_open_v2", f.sqlite3_open_v2, why) &&
      Load(library, "sqlite3_prepare_v2", f.sqlite3_prepare_v2, why) &&
      Load(library, "sqlite3_reset", f.sqlite3_reset, why) &&
      Load(library, "sqlite3_step", f.sqlite3_step, why) &&
      Load(library, "sqlite3_stmt_readonly", f.sqlite3_stmt_readonly, why) &&
      Load(library, "sqlite3_stmt_status", f.sqlite3_stmt_status, why) &&
      Load(library, "sqlite3_system_errno", f.sqlite3_system_errno, why) &&
      Load(library, "sqlite3_table_column_metadata", f.sqlite3_table_column_metadata, why);
  return loaded;
}

}  // namespace

const Sqlite_Functions& Sqlite() {
  // A static's initialisation runs once, whichever thread comes first.
  static const Loaded loaded = Load_Sqlite();
  if (!loaded.failure.empty())
    throw Database_Error(error_number::Database, kConnectionSource, loaded.failure);
  return loaded.functions;
}

}  // namespace morvek::detail
