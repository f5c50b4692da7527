#pragma once
// A local archive of map tiles: MBTiles (an SQLite file) or PMTiles (version 3), read
// only. The page inlines the raster tiles (PNG, JPEG, WebP) that the data's extent needs
// at a few zoom levels; vector tiles are refused by name.

#include <memory>
#include <optional>
#include <string>

#include "page_data.hpp"

namespace morvek::tool {

class Tile_Archive {
 public:
  virtual ~Tile_Archive() = default;
  // The archive at `path`, by its content (Failure naming the file and the reason).
  static std::unique_ptr<Tile_Archive> Open(const std::string& path);
  // The bytes of tile (z, x, y) in XYZ numbering (y from the north), or nullopt.
  virtual std::optional<std::string> Tile(int z, std::uint32_t x, std::uint32_t y) = 0;
  const std::string& Mime() const { return mime_; }
  int Min_Zoom() const { return min_zoom_; }
  int Max_Zoom() const { return max_zoom_; }

 protected:
  std::string mime_;
  int min_zoom_ = 0, max_zoom_ = 0;
};

// At most this many tiles, and bytes of tiles, go into one page.
inline constexpr std::size_t Most_Page_Tiles = 600;
inline constexpr std::size_t Most_Page_Tile_Bytes = 24u << 20;

// The tiles around the box (degrees), from the zoom level at which it fills about a
// screen to three levels deeper, as far as the archive has levels and the limits allow.
Page_Tiles Tiles_Around(Tile_Archive& archive, double west, double south, double east,
                        double north);

}  // namespace morvek::tool
