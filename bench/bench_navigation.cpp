// Distance_To between two readings under each metric, through the typed call (the other
// reading still late-bound by name) and through the by-name call a host makes, beside the
// great-circle arithmetic called directly on the two readings' fields (the anchor of the
// by-name call).
#include <benchmark/benchmark.h>

#include "geodesy/conversions.hpp"
#include "morvek/gps_reading.hpp"

namespace {

// Speed and direction are the same for every reading made here, so two readings differ only in
// position.
std::shared_ptr<morvek::GPS_Reading> At(float latitude, float longitude) {
  auto r = morvek::GPS_Reading::Create();
  r->Set_Latitude(latitude);
  r->Set_Longitude(longitude);
  r->Set_Speed(12);
  r->Set_Direction(45);
  return r;
}

void BM_Distance_To(benchmark::State& state) {
  const auto metric = static_cast<std::int32_t>(state.range(0));
  auto here = At(35.7339f, -78.7478f);
  // The other reading is wrapped once, before the loop, so the timed part is the call itself and
  // not the building of its argument.
  morvek::Variant there(morvek::Object_Ref(At(51.4772f, -0.0014f)));
  for (auto _ : state) benchmark::DoNotOptimize(here->Distance_To(there, metric));
}
// Each Arg registers a separate run, and its metric reaches the function as state.range(0).
BENCHMARK(BM_Distance_To)
    ->ArgName("metric")
    ->Arg(morvek::Distance_GreatCircle)
    ->Arg(morvek::Distance_CityBlock)
    ->Arg(morvek::Distance_NaiveEuclidean)
    ->Arg(morvek::Distance_NaiveCityBlock);

void BM_Distance_To_By_Name(benchmark::State& state) {
  morvek::Object_Ref here(At(35.7339f, -78.7478f));
  // The arguments keep the order of the typed call: the other reading first, then the metric.
  morvek::Args args{morvek::Variant(morvek::Object_Ref(At(51.4772f, -0.0014f))),
                    morvek::Variant(static_cast<std::int32_t>(state.range(0)))};
  for (auto _ : state) benchmark::DoNotOptimize(here.Call("Distance_To", args));
}
BENCHMARK(BM_Distance_To_By_Name)
    ->ArgName("metric")
    ->Arg(morvek::Distance_GreatCircle)
    ->Arg(morvek::Distance_NaiveCityBlock);

// The anchor: the same great-circle arithmetic on the typed fields, no member by name.
void BM_Distance_Direct(benchmark::State& state) {
  auto here = At(35.7339f, -78.7478f);
  auto there = At(51.4772f, -0.0014f);
  for (auto _ : state) {
    benchmark::DoNotOptimize(morvek::detail::Great_Circle_Miles(
        here->Latitude(), here->Longitude(), there->Latitude(), there->Longitude()));
  }
}
BENCHMARK(BM_Distance_Direct);

void BM_VMG(benchmark::State& state) {
  auto here = At(35.7339f, -78.7478f);
  // This point is close by, about 0.066 degrees north and 0.148 degrees east of here.
  morvek::Variant there(morvek::Object_Ref(At(35.8f, -78.6f)));
  for (auto _ : state) benchmark::DoNotOptimize(here->VMG(there));
}
BENCHMARK(BM_VMG);

}  // namespace

BENCHMARK_MAIN();
