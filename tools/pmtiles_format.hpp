#pragma once
// The PMTiles (version 3) archive format, as pure functions on bytes: the 127-byte
// header, the directories of tile entries (varints), and tile identifiers (the Hilbert
// order of each zoom level). The bytes come from a file a user names: each function
// checks what it reads and refuses the rest with std::invalid_argument.

#include <cstdint>
#include <string_view>
#include <vector>

namespace morvek::tool::pmtiles {

inline constexpr std::size_t Header_Size = 127;

enum Compression : std::uint8_t { Unknown = 0, None = 1, Gzip = 2, Brotli = 3, Zstd = 4 };
enum Tile_Type : std::uint8_t { Unknown_Type = 0, Mvt = 1, Png = 2, Jpeg = 3, Webp = 4, Avif = 5 };

struct Header {
  std::uint64_t root_offset = 0, root_length = 0;
  std::uint64_t leaf_offset = 0, leaf_length = 0;
  std::uint64_t data_offset = 0, data_length = 0;
  std::uint8_t internal_compression = Unknown, tile_compression = Unknown, tile_type = Unknown_Type;
  int min_zoom = 0, max_zoom = 0;
};

struct Entry {
  std::uint64_t tile_id = 0;
  std::uint64_t offset = 0;  // in the tile data (or, for a leaf directory, the leaf section)
  std::uint32_t length = 0;
  std::uint32_t run_length = 0;  // 0: the entry points to a leaf directory
};

// The header of an archive (its first 127 bytes).
Header Read_Header(std::string_view bytes);

// The entries of an uncompressed directory, in tile id order.
std::vector<Entry> Read_Directory(std::string_view bytes);

// The identifier of tile (z, x, y); z at most 26.
std::uint64_t Tile_Id(int z, std::uint32_t x, std::uint32_t y);

// The entry holding `tile_id`: a tile entry whose run covers it or the leaf directory
// that may hold it; nullptr when none does.
const Entry* Find_Entry(const std::vector<Entry>& entries, std::uint64_t tile_id);

}  // namespace morvek::tool::pmtiles
