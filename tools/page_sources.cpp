/*
 * Fills a Page_Data from a position log and adds what the command line asks for. Fixes decoded
 * from the log become event rows of one observer, so that Page_From_Events can build the page from
 * them. Outlines and tiles are added to a finished page, as the tile area is worked out from the
 * fixes and outlines already in it.
 */
#include "page_sources.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <stdexcept>

#include "geojson_regions.hpp"
#include "line_reader.hpp"
#include "log_fixes.hpp"
#include "nmea_fixes.hpp"
#include "tile_archive.hpp"

namespace morvek::tool {

const std::vector<Accepted_Option>& Page_Options() {
  static const std::vector<Accepted_Option> options = {{"--regions", Takes_Value},
                                                       {"--tiles", Takes_Value}};
  return options;
}

Page_Data Page_From_Log(const std::string& path, int rules) {
  Line_Reader input(path);
  // "logs/day1.nmea" gives "day1.nmea". Without a slash rfind returns npos, and npos + 1 wraps to
  // 0, so the whole path is kept.
  std::string observer = path == "-" ? "standard input" : path.substr(path.rfind('/') + 1);
  std::vector<Event_Row> rows;
  Fix_Reader reader(rules);
  auto take = [&](const std::vector<Fix>& fixes) {
    for (const Fix& fix : fixes) {
      // An unknown lock state counts as no lock, so such a fix is dropped too.
      if (!fix.locked.value_or(false) || !fix.Has_Position()) continue;
      // The page shows the reading the receiver would hold.
      std::shared_ptr<GPS_Reading> reading = Reading_Of(fix);
      Event_Row row;
      // Numbers the kept fixes from 1 in reading order; dropped ones leave no gaps.
      row.id = static_cast<std::int32_t>(rows.size() + 1);
      row.observer = observer;
      row.type = 1;
      row.type_name = "Track point";
      row.gmt = reading->GMT();
      row.latitude = reading->Latitude();
      row.longitude = reading->Longitude();
      row.speed = reading->Speed();
      row.direction = reading->Direction();
      row.locked = true;
      row.fix = reading->As_Fix();
      row.altitude = fix.extras.altitude.value_or(std::numeric_limits<double>::quiet_NaN());
      rows.push_back(std::move(row));
    }
  };
  const Decode_Tally tally = Read_Log(input, reader, take);
  std::fprintf(stderr, "view: %s: %s\n", input.Name().c_str(), Summary_Of(tally).c_str());
  // Tested after the summary is printed, so the tally is seen even when the log is refused.
  if (tally.fixes == 0)
    throw Failure("nothing decodes in " + input.Name() +
                  (input.Saw_Binary() ? " (the input holds binary data)" : ""));
  return Page_From_Events(rows, "Morvek: " + observer);
}

void Add_Page_Options(Page_Data& page, const Command_Line& line) {
  if (std::optional<std::string> path = line.Value("--regions")) {
    std::ifstream in(*path, std::ios::binary);
    if (!in) throw Failure("cannot read " + *path + ": " + std::strerror(errno));
    // Reads one byte past the limit, so that a larger file is refused, not cut.
    std::vector<char> buffer(Most_Region_Bytes + 1);
    // A file shorter than the buffer sets the stream's fail state, which is expected here; gcount
    // tells how much was read.
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    try {
      std::vector<Page_Region> regions = Regions_From_Geojson(
          std::string_view(buffer.data(), static_cast<std::size_t>(in.gcount())));
      page.regions.insert(page.regions.end(), regions.begin(), regions.end());
    } catch (const std::invalid_argument& e) {
      throw Failure(*path + " is not GeoJSON regions: " + e.what());
    }
  }
  if (std::optional<std::string> path = line.Value("--tiles")) {
    std::unique_ptr<Tile_Archive> archive = Tile_Archive::Open(*path);
    // The box starts inside out, so the first point sets all four sides: a single point at
    // longitude 10, latitude 50 gives west = east = 10 and south = north = 50.
    double west = 180, east = -180, south = 90, north = -90;
    for (std::size_t i = 0; i < page.time.size(); ++i) {
      west = std::min(west, static_cast<double>(page.longitude[i]));
      east = std::max(east, static_cast<double>(page.longitude[i]));
      south = std::min(south, static_cast<double>(page.latitude[i]));
      north = std::max(north, static_cast<double>(page.latitude[i]));
    }
    // The outlines widen the box too, which is why --regions is handled before --tiles. Rings hold
    // longitude before latitude.
    for (const Page_Region& r : page.regions)
      for (const std::vector<double>& ring : r.rings)
        for (std::size_t i = 0; i + 1 < ring.size(); i += 2) {
          west = std::min(west, ring[i]);
          east = std::max(east, ring[i]);
          south = std::min(south, ring[i + 1]);
          north = std::max(north, ring[i + 1]);
        }
    // With no point the box is still inside out, 180 against -180, and the whole world is taken.
    // Latitude stops at 85 because Web Mercator maps end near 85.05 degrees.
    if (west > east) west = -180, east = 180, south = -85, north = 85;  // nothing to show
    page.tiles = Tiles_Around(*archive, west, south, east, north);
    std::fprintf(stderr, "view: %zu tiles of %s, zoom levels %d to %d\n", page.tiles->tiles.size(),
                 path->c_str(), page.tiles->min_zoom, page.tiles->max_zoom);
  }
}

}  // namespace morvek::tool
