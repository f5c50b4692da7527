// Any bytes through the PMTiles format reader of `morvek view --tiles`: as a header, as a
// directory, and the directory searched for tiles. It reads or refuses with
// std::invalid_argument, never anything else, and what it reads is consistent: entries
// in tile id order, and a found entry covers the id asked for.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "fuzz_support.hpp"
#include "pmtiles_format.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace pm = morvek::tool::pmtiles;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    pm::Header h = pm::Read_Header(bytes);
    morvek::fuzz::Check(h.min_zoom <= h.max_zoom && h.max_zoom <= 26, "zoom levels out of range");
  } catch (const std::invalid_argument&) {
  }
  try {
    std::vector<pm::Entry> entries = pm::Read_Directory(bytes);
    for (std::size_t i = 1; i < entries.size(); ++i)
      morvek::fuzz::Check(entries[i - 1].tile_id <= entries[i].tile_id, "entries out of order");
    for (int z = 0; z <= 3; ++z)
      for (std::uint32_t x = 0; x < (1u << z); ++x) {
        std::uint64_t id = pm::Tile_Id(z, x, (x * 7u) % (1u << z));
        if (const pm::Entry* e = pm::Find_Entry(entries, id))
          morvek::fuzz::Check(
              e->tile_id <= id && (e->run_length == 0 || id - e->tile_id < e->run_length),
              "a found entry does not cover its id");
      }
  } catch (const std::invalid_argument&) {
  }
  return 0;
}
