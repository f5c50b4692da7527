/*
 * Reads raster tiles out of two kinds of archive and picks those a page needs. Tile_Archive::Open
 * looks at the first bytes of the file and builds an Mbtiles, which queries SQLite, or a Pmtiles,
 * which reads directories and tiles by file offset. Both constructors settle the MIME type and
 * zoom range, and both Tile methods take rows counted from the north. Tiles_Around then works only
 * through that interface, adding whole zoom levels until a limit is reached.
 */
#include "tile_archive.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "command_line.hpp"
#include "pmtiles_format.hpp"
#include "tile_libraries.hpp"

namespace morvek::tool {
namespace {

constexpr double Pi = 3.14159265358979323846;
// A directory or tile inflates to at most this much.
constexpr std::size_t Most_Inflated = 64u << 20;

// Both archive kinds pass their format through here, so a format the page cannot show fails when
// the archive is opened, not at the first tile.
std::string Mime_Of(const std::string& format, const std::string& path) {
  if (format == "png") return "image/png";
  if (format == "jpg" || format == "jpeg") return "image/jpeg";
  if (format == "webp") return "image/webp";
  if (format == "pbf" || format == "mvt")
    throw Failure(path + " holds vector tiles; the page shows raster tiles (PNG, JPEG, WebP)");
  throw Failure(path + ": unknown tile format \"" + format + "\"");
}

// Keeps one prepared tile query for the life of the object and binds new numbers to it for each
// tile.
class Mbtiles final : public Tile_Archive {
 public:
  explicit Mbtiles(const std::string& path) : path_(path) {
    if (Tile_Libraries().sqlite3_open_v2(path.c_str(), &db_.handle, SQLITE_OPEN_READONLY,
                                         nullptr) != SQLITE_OK)
      throw Failure("cannot open " + path + ": " + Tile_Libraries().sqlite3_errmsg(db_.handle));
    // Text gives an empty string when the row is missing, and such an archive is taken to hold
    // PNG.
    std::string format = Text("SELECT value FROM metadata WHERE name = 'format'");
    mime_ = Mime_Of(format.empty() ? "png" : format, path);
    // COALESCE turns the NULL that MIN and MAX give for an empty table into 0, so std::stoi has a
    // number to parse.
    min_zoom_ = std::stoi(Text("SELECT COALESCE(MIN(zoom_level), 0) FROM tiles"));
    max_zoom_ = std::stoi(Text("SELECT COALESCE(MAX(zoom_level), 0) FROM tiles"));
    if (Tile_Libraries().sqlite3_prepare_v2(
            db_.handle,
            "SELECT tile_data FROM tiles WHERE zoom_level = ? AND tile_column = ? "
            "AND tile_row = ?",
            -1, &tile_.handle, nullptr) != SQLITE_OK)
      throw Failure(path + " is not an MBTiles archive (" +
                    Tile_Libraries().sqlite3_errmsg(db_.handle) + ")");
  }

  std::optional<std::string> Tile(int z, std::uint32_t x, std::uint32_t y) override {
    sqlite3_stmt* tile = tile_.handle;
    // A statement that has been stepped must be reset before its parameters can be bound again.
    Tile_Libraries().sqlite3_reset(tile);
    Tile_Libraries().sqlite3_bind_int(tile, 1, z);
    Tile_Libraries().sqlite3_bind_int64(tile, 2, x);
    // Flips the row: at z = 3 there are 8 rows, so y = 2 from the north is stored as 8 - 1 - 2 =
    // 5.
    Tile_Libraries().sqlite3_bind_int64(
        tile, 3, (std::int64_t{1} << z) - 1 - y);  // rows count from the south
    if (Tile_Libraries().sqlite3_step(tile) != SQLITE_ROW) return std::nullopt;
    const void* data = Tile_Libraries().sqlite3_column_blob(tile, 0);
    int size = Tile_Libraries().sqlite3_column_bytes(tile, 0);
    // Copied, because SQLite's pointer holds only until the statement is next stepped, reset or
    // finalized.
    return std::string(static_cast<const char*>(data), static_cast<std::size_t>(size));
  }

 private:
  // First column of the first row as text; no row and NULL both give an empty string. Used by the
  // constructor, for queries that run once.
  std::string Text(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    std::string value;
    if (Tile_Libraries().sqlite3_prepare_v2(db_.handle, sql, -1, &statement, nullptr) != SQLITE_OK)
      throw Failure(path_ + " is not an MBTiles archive (" +
                    Tile_Libraries().sqlite3_errmsg(db_.handle) + ")");
    if (Tile_Libraries().sqlite3_step(statement) == SQLITE_ROW &&
        Tile_Libraries().sqlite3_column_text(statement, 0) != nullptr)
      value = reinterpret_cast<const char*>(Tile_Libraries().sqlite3_column_text(statement, 0));
    Tile_Libraries().sqlite3_finalize(statement);
    return value;
  }

  // Members, so that a constructor that throws still closes what it opened.
  struct Database {
    sqlite3* handle = nullptr;
    ~Database() {
      if (handle != nullptr) Tile_Libraries().sqlite3_close(handle);
    }
  };
  struct Statement {
    sqlite3_stmt* handle = nullptr;
    ~Statement() {
      if (handle != nullptr) Tile_Libraries().sqlite3_finalize(handle);
    }
  };

  std::string path_;
  // Declared before tile_ so that it is destroyed after it: SQLite refuses to close a connection
  // that still has an unfinalized statement.
  Database db_;
  Statement tile_;
};

// Inflates a complete gzip or zlib stream; adding 32 to the window bits makes zlib detect which
// from the header. Errors are std::invalid_argument, to which the Pmtiles methods add the path.
std::string Inflate(std::string_view bytes) {
  z_stream z{};
  if (Tile_Libraries().inflateInit2_(&z, 15 + 32, ZLIB_VERSION,
                                     static_cast<int>(sizeof(z_stream))) != Z_OK)
    throw std::invalid_argument("cannot inflate");
  std::string out;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  char chunk[1 << 16];
  int status = Z_OK;
  while (status == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(chunk);
    z.avail_out = sizeof chunk;
    // Input that stops short ends the loop as well: with no progress possible, inflate returns
    // Z_BUF_ERROR, and only Z_STREAM_END is accepted below.
    status = Tile_Libraries().inflate(&z, Z_NO_FLUSH);
    out.append(chunk, sizeof chunk - z.avail_out);
    // Checked after each chunk, so a small input that expands enormously stops at most one chunk
    // past the limit. The error status also replaces a Z_STREAM_END reached in that chunk.
    if (out.size() > Most_Inflated) status = Z_MEM_ERROR;
  }
  Tile_Libraries().inflateEnd(&z);
  if (status != Z_STREAM_END) throw std::invalid_argument("compressed data does not inflate");
  return out;
}

class Pmtiles final : public Tile_Archive {
 public:
  // Takes over fd. The destructor does not run for an object whose constructor throws, so both
  // handlers close it themselves.
  explicit Pmtiles(const std::string& path, int fd) : path_(path), fd_(fd) {
    try {
      header_ = pmtiles::Read_Header(Read(0, pmtiles::Header_Size));
      const char* formats[] = {"", "pbf", "png", "jpg", "webp", "avif"};
      // A type number beyond the table becomes "?", which Mime_Of refuses, as it does the empty
      // name and "avif".
      mime_ =
          Mime_Of(header_.tile_type < std::size(formats) ? formats[header_.tile_type] : "?", path);
      if (header_.internal_compression != pmtiles::None &&
          header_.internal_compression != pmtiles::Gzip)
        throw std::invalid_argument("directories compressed other than with gzip");
      // Unknown is accepted here because Tile hands such bytes on as they are; only Gzip is
      // inflated.
      if (header_.tile_compression != pmtiles::None && header_.tile_compression != pmtiles::Gzip &&
          header_.tile_compression != pmtiles::Unknown)
        throw std::invalid_argument("tiles compressed other than with gzip");
      min_zoom_ = header_.min_zoom;
      max_zoom_ = header_.max_zoom;
      // Has to follow the header, whose offsets and compression Directory depends on. The root
      // stays in memory, while leaves are read anew for each tile.
      root_ = Directory(header_.root_offset, header_.root_length);
    } catch (const std::invalid_argument& e) {
      ::close(fd_);
      throw Failure(path + ": " + e.what());
    } catch (...) {
      ::close(fd_);
      throw;
    }
  }
  ~Pmtiles() override { ::close(fd_); }

  // Walks from the root directory towards the tile. An entry with a run length above 0 is tile
  // data, and one with 0 points to a leaf directory to search next.
  std::optional<std::string> Tile(int z, std::uint32_t x, std::uint32_t y) override {
    try {
      std::uint64_t id = pmtiles::Tile_Id(z, x, y);
      const std::vector<pmtiles::Entry>* directory = &root_;
      std::vector<pmtiles::Entry> leaf;
      // The bound of four directories, root included, ends the walk even if leaves refer to each
      // other in a circle.
      for (int depth = 0; depth < 4; ++depth) {
        const pmtiles::Entry* e = pmtiles::Find_Entry(*directory, id);
        if (e == nullptr) return std::nullopt;
        if (e->run_length > 0) {
          // Written as a subtraction because offset + length could overflow; the first test keeps
          // the subtraction from wrapping. With 100 bytes of data, offset 90 and length 20 fail,
          // as 20 > 10.
          if (e->offset > header_.data_length || e->length > header_.data_length - e->offset)
            throw std::invalid_argument("a tile lies outside the tile data");
          std::string bytes = Read(header_.data_offset + e->offset, e->length);
          return header_.tile_compression == pmtiles::Gzip ? Inflate(bytes) : bytes;
        }
        if (e->offset > header_.leaf_length || e->length > header_.leaf_length - e->offset)
          throw std::invalid_argument("a leaf directory lies outside its section");
        leaf = Directory(header_.leaf_offset + e->offset, e->length);
        directory = &leaf;
      }
      return std::nullopt;
    } catch (const std::invalid_argument& e) {
      throw Failure(path_ + ": " + e.what());
    }
  }

 private:
  std::string Read(std::uint64_t offset, std::uint64_t length) {
    // Tested before allocating, so a corrupt length cannot ask for a huge buffer.
    if (length > Most_Inflated) throw std::invalid_argument("a section is too large");
    std::string bytes(static_cast<std::size_t>(length), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
      // pread may return fewer bytes than asked, hence the loop. A result of 0 is the end of the
      // file.
      ssize_t n =
          ::pread(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) throw std::invalid_argument("the archive ends early");
      done += static_cast<std::size_t>(n);
    }
    return bytes;
  }
  std::vector<pmtiles::Entry> Directory(std::uint64_t offset, std::uint64_t length) {
    std::string bytes = Read(offset, length);
    if (header_.internal_compression == pmtiles::Gzip) bytes = Inflate(bytes);
    return pmtiles::Read_Directory(bytes);
  }

  std::string path_;
  int fd_;
  pmtiles::Header header_;
  std::vector<pmtiles::Entry> root_;
};

// Column as a fraction, counted from 180 degrees west: longitude 90 at z = 2 gives 270 / 360 * 4 =
// 3.0.
double Tile_X(double lon, int z) { return (lon + 180) / 360 * std::ldexp(1.0, z); }
double Tile_Y(double lat, int z) {
  // Web Mercator runs to infinity at the poles; the clamp stops at the latitude where the square
  // map ends. The equator gives half the rows, 2.0 at z = 2.
  double phi = std::clamp(lat, -85.0511, 85.0511) * Pi / 180;
  return (1 - std::log(std::tan(phi) + 1 / std::cos(phi)) / Pi) / 2 * std::ldexp(1.0, z);
}

}  // namespace

std::unique_ptr<Tile_Archive> Tile_Archive::Open(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw Failure("cannot read " + path + ": " + std::strerror(errno));
  char magic[16] = {};
  ssize_t n = ::pread(fd, magic, sizeof magic, 0);
  // The descriptor now belongs to the Pmtiles. SQLite opens the file by path instead, so otherwise
  // it is closed here.
  if (n >= 7 && std::memcmp(magic, "PMTiles", 7) == 0) return std::make_unique<Pmtiles>(path, fd);
  ::close(fd);
  // The 16 bytes compared include the zero byte that ends SQLite's signature.
  if (n >= 16 && std::memcmp(magic, "SQLite format 3", 16) == 0)
    return std::make_unique<Mbtiles>(path);
  throw Failure(path + " is neither a PMTiles nor an MBTiles archive");
}

Page_Tiles Tiles_Around(Tile_Archive& archive, double west, double south, double east,
                        double north) {
  Page_Tiles out;
  out.mime = archive.Mime();
  // The level at which the box spans about four tiles (a screen) each way.
  double span = std::max({east - west, (north - south) * 1.5, 1e-6});
  // A box 10 degrees wide and 4 high has span max(10, 6) = 10; log2(1440 / 10) is about 7.2, so
  // fit is 7 and levels 6 to 10 are tried, as far as the archive has them.
  int fit = std::clamp(static_cast<int>(std::floor(std::log2(360.0 * 4 / span))), 0, 22);
  int low = std::clamp(fit - 1, archive.Min_Zoom(), archive.Max_Zoom());
  int high = std::clamp(fit + 3, archive.Min_Zoom(), archive.Max_Zoom());
  out.min_zoom = low;
  out.max_zoom = low;
  std::size_t bytes = 0;
  for (int z = low; z <= high; ++z) {
    std::uint32_t last = (std::uint32_t{1} << z) - 1;
    auto clamp_tile = [&](double v) {
      return static_cast<std::uint32_t>(std::clamp(std::floor(v), 0.0, static_cast<double>(last)));
    };
    // One tile more on each side, cut off at the edge of the map. Rows grow southwards, so north
    // gives the first one.
    std::uint32_t x0 = clamp_tile(Tile_X(west, z) - 1), x1 = clamp_tile(Tile_X(east, z) + 1);
    std::uint32_t y0 = clamp_tile(Tile_Y(north, z) - 1), y1 = clamp_tile(Tile_Y(south, z) + 1);
    std::size_t count = static_cast<std::size_t>(x1 - x0 + 1) * (y1 - y0 + 1);
    // Counted before anything is read, and including tiles the archive may lack. Deeper levels
    // need no fewer tiles, so the loop ends here.
    if (out.tiles.size() + count > Most_Page_Tiles) break;
    std::vector<std::pair<std::string, std::string>> level;
    std::size_t level_bytes = 0;
    for (std::uint32_t x = x0; x <= x1; ++x)
      for (std::uint32_t y = y0; y <= y1; ++y)
        if (std::optional<std::string> tile = archive.Tile(z, x, y)) {
          level_bytes += tile->size();
          level.emplace_back(std::to_string(z) + "/" + std::to_string(x) + "/" + std::to_string(y),
                             std::move(*tile));
        }
    // A level goes in whole or not at all, so it is collected apart and dropped if its bytes
    // exceed the limit.
    if (bytes + level_bytes > Most_Page_Tile_Bytes) break;
    bytes += level_bytes;
    out.max_zoom = z;
    for (auto& tile : level) out.tiles.push_back(std::move(tile));
  }
  return out;
}

}  // namespace morvek::tool
