/*
 * Decodes the header and directories of a tile archive and finds tiles in them. A lookup takes the
 * section offsets from Read_Header, turns an uncompressed directory into entries with
 * Read_Directory, computes the tile's number with Tile_Id and searches with Find_Entry. When the
 * entry found stands for a leaf directory, the search has to go on in the entries of that
 * directory. Nothing is kept between calls.
 */
#include "pmtiles_format.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace morvek::tool::pmtiles {
namespace {

// A directory lists at most this many entries (a directory of the largest archives
// holds a few hundred thousand).
constexpr std::uint64_t Most_Entries = 10'000'000;

// Little-endian: the bytes 01 02 followed by six zeros give 0x0201 = 513. The caller must have
// checked that at + 8 bytes are there.
std::uint64_t U64(std::string_view b, std::size_t at) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
  return v;
}

// Reads numbers stored seven bits to a byte, lowest group first, with the top bit set on each byte
// but the last: AC 02 is 0x2c + (2 << 7) = 300.
class Varints {
 public:
  explicit Varints(std::string_view bytes) : bytes_(bytes) {}
  std::uint64_t Next() {
    std::uint64_t value = 0;
    // The shift runs from 0 to 63, so a number takes at most ten bytes; a tenth that still asks
    // for more ends in the throw below.
    for (int shift = 0; shift < 64; shift += 7) {
      if (at_ >= bytes_.size()) throw std::invalid_argument("a directory ends inside a number");
      unsigned char b = static_cast<unsigned char>(bytes_[at_++]);
      value |= static_cast<std::uint64_t>(b & 0x7f) << shift;
      if ((b & 0x80) == 0) return value;
    }
    throw std::invalid_argument("a directory holds a number longer than 64 bits");
  }
  std::size_t Left() const { return bytes_.size() - at_; }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

}  // namespace

Header Read_Header(std::string_view b) {
  // The size is checked first, since the fields below are read at fixed positions without further
  // checks.
  if (b.size() < Header_Size || b.substr(0, 7) != "PMTiles")
    throw std::invalid_argument("not a PMTiles archive");
  if (static_cast<unsigned char>(b[7]) != 3)
    throw std::invalid_argument("PMTiles version " +
                                std::to_string(static_cast<unsigned char>(b[7])) +
                                " (only version 3 is read)");
  Header h;
  h.root_offset = U64(b, 8);
  h.root_length = U64(b, 16);
  h.leaf_offset = U64(b, 40);
  h.leaf_length = U64(b, 48);
  h.data_offset = U64(b, 56);
  h.data_length = U64(b, 64);
  h.internal_compression = static_cast<std::uint8_t>(b[97]);
  h.tile_compression = static_cast<std::uint8_t>(b[98]);
  h.tile_type = static_cast<std::uint8_t>(b[99]);
  h.min_zoom = static_cast<unsigned char>(b[100]);
  h.max_zoom = static_cast<unsigned char>(b[101]);
  // 26 is also the deepest level Tile_Id accepts.
  if (h.min_zoom > h.max_zoom || h.max_zoom > 26)
    throw std::invalid_argument("the archive's zoom levels are out of range");
  return h;
}

std::vector<Entry> Read_Directory(std::string_view bytes) {
  Varints in(bytes);
  std::uint64_t n = in.Next();
  // Each entry takes at least four bytes, so a count beyond that is a lie.
  if (n > Most_Entries || n > in.Left() / 4 + 1)
    throw std::invalid_argument("a directory claims more entries than it holds");
  std::vector<Entry> entries(static_cast<std::size_t>(n));
  std::uint64_t id = 0;
  // The directory is stored column by column: all ids, then all run lengths, lengths and offsets,
  // so the four loops must keep this order. Ids are stored as differences: 5, 3, 2 means tiles 5,
  // 8 and 10.
  for (Entry& e : entries) {
    std::uint64_t delta = in.Next();
    if (delta > UINT64_MAX - id) throw std::invalid_argument("tile ids overflow");
    id += delta;
    e.tile_id = id;
  }
  for (Entry& e : entries) {
    std::uint64_t run = in.Next();
    if (run > UINT32_MAX) throw std::invalid_argument("a run is too long");
    e.run_length = static_cast<std::uint32_t>(run);
  }
  for (Entry& e : entries) {
    std::uint64_t length = in.Next();
    if (length > UINT32_MAX) throw std::invalid_argument("a tile is too long");
    e.length = static_cast<std::uint32_t>(length);
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Offsets are stored plus one, leaving 0 to mean "after the previous entry". With a first
    // entry of 1 and length 100, the first offset is 0 and a following 0 gives 100.
    std::uint64_t v = in.Next();
    if (v != 0) {
      entries[i].offset = v - 1;
    } else if (i == 0) {
      throw std::invalid_argument("the first entry of a directory has no offset");
    } else {
      // Right after the previous entry.
      if (entries[i - 1].offset > UINT64_MAX - entries[i - 1].length)
        throw std::invalid_argument("tile offsets overflow");
      entries[i].offset = entries[i - 1].offset + entries[i - 1].length;
    }
  }
  return entries;
}

std::uint64_t Tile_Id(int z, std::uint32_t x, std::uint32_t y) {
  if (z < 0 || z > 26) throw std::invalid_argument("zoom level out of range");
  // For z = 2 this is (16 - 1) / 3 = 5, the one tile of level 0 and the four of level 1.
  std::uint64_t acc = ((std::uint64_t{1} << (2 * z)) - 1) / 3;  // tiles of the levels above
  std::uint64_t d = 0;
  std::uint64_t tx = x, ty = y;
  // Goes from the largest quadrant to the smallest, adding the s * s tiles of each quadrant the
  // curve passes earlier. On level 1, tile (1, 1) adds 3 ^ 1 = 2 and gets id 3, while (1, 0) adds
  // 3 and gets id 4.
  for (std::uint64_t s = (std::uint64_t{1} << z) >> 1; s > 0; s >>= 1) {
    std::uint64_t rx = (tx & s) ? 1 : 0, ry = (ty & s) ? 1 : 0;
    d += s * s * ((3 * rx) ^ ry);
    // The curve is turned inside these quadrants, so the coordinates are mirrored or swapped
    // before the next bit is read.
    if (ry == 0) {
      if (rx == 1) {
        tx = s - 1 - (tx & (s - 1));
        ty = s - 1 - (ty & (s - 1));
      }
      std::swap(tx, ty);
    }
  }
  return acc + d;
}

const Entry* Find_Entry(const std::vector<Entry>& entries, std::uint64_t tile_id) {
  // Needs entries in id order. The candidate is the last one starting at or before tile_id: with a
  // run of 3 from id 5, tile 7 is found (7 - 5 < 3) and tile 8 is not. The result points into
  // `entries` and lasts no longer than they do.
  auto after = std::upper_bound(entries.begin(), entries.end(), tile_id,
                                [](std::uint64_t id, const Entry& e) { return id < e.tile_id; });
  if (after == entries.begin()) return nullptr;
  const Entry& e = *(after - 1);
  if (e.run_length == 0) return &e;  // a leaf directory from this id on
  return tile_id - e.tile_id < e.run_length ? &e : nullptr;
}

}  // namespace morvek::tool::pmtiles
