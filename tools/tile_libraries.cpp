/*
 * Fills a table of SQLite and zlib function pointers at run time. Tile_Libraries runs Load_All
 * once; that opens both libraries and looks up each function by name. A single failure string
 * passes through all these steps: the first error stays in it, and later lookups do nothing.
 */
#include "tile_libraries.hpp"

#include <dlfcn.h>

#include <string>

#include "command_line.hpp"

namespace morvek::tool {
namespace {

struct Loaded {
  Tile_Functions functions{};
  std::string failure;  // why they could not be loaded; empty once loaded
};

// Tries the library even after an earlier failure, but keeps the first reason.
void* Open(const char* name, std::string& failure) {
  void* library = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);  // never closed
  if (library == nullptr && failure.empty()) {
    const char* why = ::dlerror();
    failure = std::string(name) + " cannot be loaded (" + (why ? why : "unknown reason") + ")";
  }
  return library;
}

// The pointer's type is deduced from the table's field, so name and field must be paired correctly
// in Load_All: the cast would hide a mismatch.
template <class Function>
void Load(void* library, const char* name, Function& function, std::string& failure) {
  if (library == nullptr || !failure.empty()) return;
  void* symbol = ::dlsym(library, name);
  if (symbol == nullptr) failure = std::string("no ") + name + " in its library";
  function = reinterpret_cast<Function>(symbol);
}

Loaded Load_All() {
  Loaded loaded;
  std::string& why = loaded.failure;
  Tile_Functions& f = loaded.functions;
  void* sqlite = Open("libsqlite3.so.0", why);
  void* zlib = Open("libz.so.1", why);
  Load(sqlite, "sqlite3_bind_int", f.sqlite3_bind_int, why);
  Load(sqlite, "sqlite3_bind_int64", f.sqlite3_bind_int64, why);
  Load(sqlite, "sqlite3_close", f.sqlite3_close, why);
  Load(sqlite, "sqlite3_column_blob", f.sqlite3_column_blob, why);
  Load(sqlite, "sqlite3_column_bytes", f.sqlite3_column_bytes, why);
  Load(sqlite, "sqlite3_column_text", f.sqlite3_column_text, why);
  Load(sqlite, "sqlite3_errmsg", f.sqlite3_errmsg, why);
  Load(sqlite, "sqlite3_finalize", f.sqlite3_finalize, why);
  Load(sqlite, "sqlite3_open_v2", f.sqlite3_open_v2, why);
  Load(sqlite, "sqlite3_prepare_v2", f.sqlite3_prepare_v2, why);
  Load(sqlite, "sqlite3_reset", f.sqlite3_reset, why);
  Load(sqlite, "sqlite3_step", f.sqlite3_step, why);
  Load(zlib, "inflateInit2_", f.inflateInit2_, why);
  Load(zlib, "inflate", f.inflate, why);
  Load(zlib, "inflateEnd", f.inflateEnd, why);
  return loaded;
}

}  // namespace

const Tile_Functions& Tile_Libraries() {
  // Initialized once, even with several threads calling. A failure is remembered too, so later
  // calls throw the same reason without trying again, and a partly filled table is not handed out.
  static const Loaded loaded = Load_All();
  if (!loaded.failure.empty()) throw Failure("cannot read tile archives: " + loaded.failure);
  return loaded.functions;
}

}  // namespace morvek::tool
