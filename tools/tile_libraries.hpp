#pragma once
// SQLite (MBTiles) and zlib (PMTiles), which only reading a tile archive needs: loaded
// the first time an archive is opened rather than linked, so that the other commands
// (decode above all) never load them. They stay loaded for the life of the process.

#include <sqlite3.h>
#include <zlib.h>

namespace morvek::tool {

// The functions the tile archives call, by their own names.
struct Tile_Functions {
  decltype(&::sqlite3_bind_int) sqlite3_bind_int;
  decltype(&::sqlite3_bind_int64) sqlite3_bind_int64;
  decltype(&::sqlite3_close) sqlite3_close;
  decltype(&::sqlite3_column_blob) sqlite3_column_blob;
  decltype(&::sqlite3_column_bytes) sqlite3_column_bytes;
  decltype(&::sqlite3_column_text) sqlite3_column_text;
  decltype(&::sqlite3_errmsg) sqlite3_errmsg;
  decltype(&::sqlite3_finalize) sqlite3_finalize;
  decltype(&::sqlite3_open_v2) sqlite3_open_v2;
  decltype(&::sqlite3_prepare_v2) sqlite3_prepare_v2;
  decltype(&::sqlite3_reset) sqlite3_reset;
  decltype(&::sqlite3_step) sqlite3_step;
  decltype(&::inflateInit2_) inflateInit2_;
  decltype(&::inflate) inflate;
  decltype(&::inflateEnd) inflateEnd;
};

// Loads both on first use. Failure "cannot read tile archives: REASON" when either
// cannot be loaded.
const Tile_Functions& Tile_Libraries();

}  // namespace morvek::tool
