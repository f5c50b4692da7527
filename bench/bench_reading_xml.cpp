// Writing a reading's XML, and loading a reading back from that text.
#include <benchmark/benchmark.h>

#include "morvek/gps_reading.hpp"

namespace {

std::shared_ptr<morvek::GPS_Reading> Sample() {
  auto r = morvek::GPS_Reading::Create();
  r->Set_Latitude(35.7339f);
  r->Set_Longitude(-78.7478f);
  r->Set_Speed(12.3f);
  r->Set_Direction(271.5f);
  // The whole part counts days and the fraction is the time of day: 0.5240740741 of 86400 seconds
  // is 45280, or 12:34:40.
  r->Set_GMT(36892.5240740741);
  r->Set_Locked(true);
  return r;
}

void BM_XML(benchmark::State& state) {
  auto r = Sample();
  for (auto _ : state) benchmark::DoNotOptimize(r->XML());
}
BENCHMARK(BM_XML);

void BM_Load_From_XML(benchmark::State& state) {
  // The text comes from XML() itself, once and untimed, so loading is measured on exactly what the
  // library writes.
  const std::string xml = Sample()->XML();
  // One reading is loaded again and again, which keeps its creation out of the figure.
  auto r = morvek::GPS_Reading::Create();
  for (auto _ : state) benchmark::DoNotOptimize(r->Load_From_XML(xml));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * xml.size()));
}
BENCHMARK(BM_Load_From_XML);

}  // namespace

BENCHMARK_MAIN();
