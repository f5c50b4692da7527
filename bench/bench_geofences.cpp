// Geodesy and geofences, each beside its baseline in the same run:
// - the geodesic distance through morvek::geodesy against GeographicLib called directly
//   (goal: at most 1.2 times its time);
// - one fix of a moving unit against 100,000 indexed regions (the monitor, interpolated
//   crossings included) against asking each region in turn whether it holds the fix.
// Prints the ratios at the end.

#include <benchmark/benchmark.h>
#include <GeographicLib/Geodesic.hpp>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "morvek/geodesy.hpp"
#include "morvek/geofence_monitor.hpp"
#include "morvek/geofence_region.hpp"
#include "ratio_report.hpp"

namespace {

// Times geodesic distances and geofence checks, each beside a baseline, and prints their ratios
// after the run. The coordinate pairs, the regions and the track are function-local statics built
// on first use, before a timed loop starts, so both sides of a comparison work on the same data.
// The distance benchmarks cycle through Pairs(), and the geofence ones follow Track() over the
// grid of Regions(). Main collects the rates in a Ratio_Reporter and looks them up by benchmark
// name, so renaming a benchmark means changing the strings there too.
struct Pair {
  double lat1, lon1, lat2, lon2;
};

// Pairs from a metre to half the Earth apart, antipodal and polar ones among them.
const std::vector<Pair>& Pairs() {
  static const std::vector<Pair> pairs = [] {
    // The fixed seed repeats the same pairs in every run with the same standard library.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> lat(-90, 90), lon(-180, 180), unit(0, 1);
    std::vector<Pair> out;
    for (int i = 0; i < 1024; ++i) {
      const double a = lat(random), b = lon(random);
      // The exponent runs from -5 to 2, spreading the scale evenly over the orders of magnitude: a
      // draw of 0.5 gives 10^-1.5, about 0.03 degrees. The offsets below are at most half the
      // scale, so up to 50 degrees.
      const double scale = std::pow(10.0, -5 + 7 * unit(random));
      // Latitude is clamped to the poles, but longitude is not wrapped and may pass 180. The
      // braces evaluate their values from left to right, which keeps the order of the random draws
      // fixed.
      out.push_back({a, b, std::clamp(a + scale * (unit(random) - 0.5), -90.0, 90.0),
                     b + scale * (unit(random) - 0.5)});
    }
    // Antipodal points on the equator, a hard case for an inverse solver because several shortest
    // paths exist.
    out.push_back({0, 0, 0, 180});
    // Two points on opposite sides of the north pole, whose shortest path crosses it and spans
    // about 0.2 degrees.
    out.push_back({89.9, 0, 89.9, 180});
    return out;
  }();
  return pairs;
}

void BM_Geodesic_Inverse_Library(benchmark::State& state) {
  const auto& pairs = Pairs();
  std::size_t i = 0;
  for (auto _ : state) {
    const Pair& p = pairs[i++ % pairs.size()];
    benchmark::DoNotOptimize(morvek::geodesy::Geodesic_Inverse(p.lat1, p.lon1, p.lat2, p.lon2));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Geodesic_Inverse_Library);

void BM_Geodesic_Inverse_GeographicLib(benchmark::State& state) {
  const auto& pairs = Pairs();
  const GeographicLib::Geodesic& wgs84 = GeographicLib::Geodesic::WGS84();
  std::size_t i = 0;
  for (auto _ : state) {
    const Pair& p = pairs[i++ % pairs.size()];
    double metres = 0, azimuth_1 = 0, azimuth_2 = 0;
    // This overload computes both azimuths along with the distance, making it the counterpart of
    // Geodesic_Inverse.
    wgs84.Inverse(p.lat1, p.lon1, p.lat2, p.lon2, metres, azimuth_1, azimuth_2);
    benchmark::DoNotOptimize(metres);
    benchmark::DoNotOptimize(azimuth_1);
    benchmark::DoNotOptimize(azimuth_2);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Geodesic_Inverse_GeographicLib);

void BM_Geodesic_Miles_Library(benchmark::State& state) {
  const auto& pairs = Pairs();
  std::size_t i = 0;
  for (auto _ : state) {
    const Pair& p = pairs[i++ % pairs.size()];
    benchmark::DoNotOptimize(morvek::geodesy::Geodesic_Miles(p.lat1, p.lon1, p.lat2, p.lon2));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Geodesic_Miles_Library);

void BM_Geodesic_Distance_GeographicLib(benchmark::State& state) {
  const auto& pairs = Pairs();
  const GeographicLib::Geodesic& wgs84 = GeographicLib::Geodesic::WGS84();
  std::size_t i = 0;
  for (auto _ : state) {
    const Pair& p = pairs[i++ % pairs.size()];
    double metres = 0;
    // The distance alone is asked for here, so GeographicLib can skip the azimuths; the division
    // below turns metres into miles, as in Geodesic_Miles.
    wgs84.Inverse(p.lat1, p.lon1, p.lat2, p.lon2, metres);
    benchmark::DoNotOptimize(metres / 1609.344);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Geodesic_Distance_GeographicLib);

// 100,000 regions: squares of about 110 m on a grid of 0.01 degrees (about 1 km) over
// 3.16 by 3.16 degrees of North Carolina, every seventh a circle of 60 m instead.
constexpr int kSide = 317;
// The south-west corner of the grid: region (i, j) starts at 34.5 + 0.01 i, -80.5 + 0.01 j. A side
// of 317 is the smallest that holds 100,000 regions, as 316 squared is only 99,856.
constexpr double kSouth = 34.5, kWest = -80.5, kSpacing = 0.01;

const std::vector<std::shared_ptr<morvek::Geofence_Region>>& Regions() {
  static const auto regions = [] {
    std::vector<std::shared_ptr<morvek::Geofence_Region>> out;
    char text[512];
    // Both loops stop at 100,000 regions, which is reached in row 315 after 145 columns.
    for (int i = 0; i < kSide && out.size() < 100000; ++i)
      for (int j = 0; j < kSide && out.size() < 100000; ++j) {
        auto region = morvek::Geofence_Region::Create();
        const double lat = kSouth + i * kSpacing, lon = kWest + j * kSpacing;
        if (out.size() % 7 == 0) {
          // The circle is centred where the middle of the square would have been.
          region->Set_Circle(lat + 0.0005, lon + 0.0005, 60);
        } else {
          // GeoJSON puts longitude before latitude and wants a closed ring, so the first corner is
          // written again as the fifth point.
          std::snprintf(text, sizeof text,
                        R"({"type":"Polygon","coordinates":[[[%.6f,%.6f],[%.6f,%.6f],)"
                        R"([%.6f,%.6f],[%.6f,%.6f],[%.6f,%.6f]]]})",
                        lon, lat, lon + 0.001, lat, lon + 0.001, lat + 0.001, lon, lat + 0.001, lon,
                        lat);
          region->Load_From_GeoJSON(text);
        }
        out.push_back(std::move(region));
      }
    return out;
  }();
  return regions;
}

// A unit driving at 15 m/s, one fix a second, turning now and then, bouncing inside the grid.
struct Fix {
  double latitude, longitude;
};
const std::vector<Fix>& Track() {
  static const std::vector<Fix> track = [] {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> turn(-0.3, 0.3);
    std::vector<Fix> out;
    double lat = 35.7, lon = -79.0, heading = 0.7;
    for (int i = 0; i < 20000; ++i) {
      heading += turn(random);
      // Heading is in radians from north, and 111,000 is roughly the metres in a degree of
      // latitude, so a step due north adds about 0.000135 degrees.
      lat += 15.0 / 111000 * std::cos(heading);
      // Degrees of longitude shrink with the cosine of the latitude: near 35.7 a step due east
      // adds about 0.000166 degrees.
      lon += 15.0 / (111000 * std::cos(lat * M_PI / 180)) * std::sin(heading);
      // A step over the edge turns the unit round for the next one; the point itself is still
      // recorded, so a fix can lie slightly outside the grid.
      if (lat < kSouth || lat > kSouth + kSide * kSpacing || lon < kWest ||
          lon > kWest + kSide * kSpacing)
        heading += M_PI;
      out.push_back({lat, lon});
    }
    return out;
  }();
  return track;
}

void BM_Fix_Against_Indexed_Regions(benchmark::State& state) {
  auto monitor = morvek::Geofence_Monitor::Create();
  for (const auto& region : Regions()) monitor->Add_Region(region);
  const auto& track = Track();
  // Builds the index outside the timing.
  monitor->Check({45000, track[0].latitude, track[0].longitude, {}, {}, {}}, "unit");
  // Starts at 1 because the check above has already used fix 0. The track starts over at i =
  // 20,000 while the time passed to Check goes on rising by a second per fix.
  std::size_t i = 1, events = 0;
  for (auto _ : state) {
    const Fix& f = track[i % track.size()];
    // Seconds keep counting across laps of the track.
    events +=
        monitor->Check({45000 + i / 86400.0, f.latitude, f.longitude, {}, {}, {}}, "unit").size();
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["events_per_fix"] = static_cast<double>(events) / state.iterations();
}
BENCHMARK(BM_Fix_Against_Indexed_Regions);

void BM_Fix_Against_Each_Region_In_Turn(benchmark::State& state) {
  const auto& regions = Regions();
  const auto& track = Track();
  std::size_t i = 0, inside = 0;
  for (auto _ : state) {
    const Fix& f = track[i++ % track.size()];
    // Every region is asked even after a hit, and each true adds 1 to the sum, which DoNotOptimize
    // keeps alive after the loop.
    for (const auto& region : regions) inside += region->Contains(f.latitude, f.longitude);
  }
  benchmark::DoNotOptimize(inside);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Fix_Against_Each_Region_In_Turn)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::Ratio_Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("Ratios (time of the library over its baseline, from rates of this run):\n");
  reporter.Print_Ratio("Geodesic_Inverse / GeographicLib Inverse",
                       "BM_Geodesic_Inverse_GeographicLib", "BM_Geodesic_Inverse_Library",
                       "(goal <= 1.2)");
  reporter.Print_Ratio("Geodesic_Miles / GeographicLib Inverse (distance)",
                       "BM_Geodesic_Distance_GeographicLib", "BM_Geodesic_Miles_Library",
                       "(goal <= 1.2)");
  // The indexed monitor takes the baseline's place here, so the ratio reads as how many times
  // faster it is.
  reporter.Print_Ratio("each region in turn / indexed monitor (speed-up)",
                       "BM_Fix_Against_Indexed_Regions", "BM_Fix_Against_Each_Region_In_Turn", "");
  // The value is a rate in fixes per second, so 1e6 divided by it gives microseconds: 200,000 per
  // second prints as 5.00 us. The test below avoids dividing by zero.
  const double per_fix = reporter.Rate("BM_Fix_Against_Indexed_Regions");
  if (per_fix > 0)
    std::printf("  %-58s %6.2f us\n", "one fix against 100,000 indexed regions", 1e6 / per_fix);
  benchmark::Shutdown();
  return 0;
}
