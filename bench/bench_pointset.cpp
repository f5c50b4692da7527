// Point set scaling: building a set by Add at the end or at the front, looking every
// member up by key, removing every member by key or by position, and writing the set's
// XML should each grow linearly with the member count (constant cost per member), up to
// 100,000 members.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "morvek/geocoded_point.hpp"
#include "morvek/geocoded_pointset.hpp"
#include "morvek/variant.hpp"

namespace {

using morvek::Geocoded_Point;
using morvek::Geocoded_PointSet;
using morvek::Variant;

std::vector<std::shared_ptr<Geocoded_Point>> Make_Points(std::int64_t count) {
  std::vector<std::shared_ptr<Geocoded_Point>> points;
  points.reserve(static_cast<std::size_t>(count));
  for (std::int64_t i = 0; i < count; ++i) {
    auto p = Geocoded_Point::Create();
    p->Set_Name("Point " + std::to_string(i));
    p->Set_Latitude(35.0f + static_cast<float>(i % 1000) * 0.001f);
    p->Set_Longitude(-80.0f - static_cast<float>(i % 997) * 0.001f);
    points.push_back(std::move(p));
  }
  return points;
}

std::vector<std::string> Make_Keys(std::int64_t count) {
  std::vector<std::string> keys;
  keys.reserve(static_cast<std::size_t>(count));
  for (std::int64_t i = 0; i < count; ++i) keys.push_back("Key" + std::to_string(i));
  return keys;
}

std::shared_ptr<Geocoded_PointSet> Make_Set(
    const std::vector<std::shared_ptr<Geocoded_Point>>& points,
    const std::vector<std::string>& keys) {
  auto set = Geocoded_PointSet::Create();
  for (std::size_t i = 0; i < points.size(); ++i) set->Add(points[i], keys[i]);
  return set;
}

// One iteration: a new set filled with N keyed members, each added at the end.
void BM_Add_At_End(benchmark::State& state) {
  const auto points = Make_Points(state.range(0));
  const auto keys = Make_Keys(state.range(0));
  for (auto _ : state) {
    auto set = Make_Set(points, keys);
    benchmark::DoNotOptimize(set->Count());
  }
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// One iteration: every one of the N members looked up by its key (in another letter case).
void BM_Keyed_Lookup(benchmark::State& state) {
  const auto points = Make_Points(state.range(0));
  const auto keys = Make_Keys(state.range(0));
  const auto set = Make_Set(points, keys);
  std::vector<Variant> lookups;
  lookups.reserve(keys.size());
  for (const std::string& key : keys) lookups.emplace_back("KEY" + key.substr(3));
  for (auto _ : state) {
    for (const Variant& key : lookups) benchmark::DoNotOptimize(set->Item(key));
  }
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// One iteration: a new set of N members, each added before the first one.
void BM_Add_At_Front(benchmark::State& state) {
  const auto points = Make_Points(state.range(0));
  const Variant first(std::int32_t{1});
  for (auto _ : state) {
    auto set = Geocoded_PointSet::Create();
    set->Add(points[0]);
    for (std::size_t i = 1; i < points.size(); ++i) set->Add(points[i], "", first);
    benchmark::DoNotOptimize(set->Count());
  }
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// One iteration: every member of a keyed set of N removed by its key, in the order they
// were added (each removal takes the first member). Building the set is not timed.
void BM_Remove_All_By_Key(benchmark::State& state) {
  const auto points = Make_Points(state.range(0));
  const auto keys = Make_Keys(state.range(0));
  std::vector<Variant> removals(keys.begin(), keys.end());
  for (auto _ : state) {
    state.PauseTiming();
    auto set = Make_Set(points, keys);
    state.ResumeTiming();
    for (const Variant& key : removals) set->Remove(key);
    benchmark::DoNotOptimize(set->Count());
  }
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// One iteration: every member of a set of N removed from the middle position.
void BM_Remove_All_By_Position(benchmark::State& state) {
  const auto points = Make_Points(state.range(0));
  const auto keys = Make_Keys(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto set = Make_Set(points, keys);
    state.ResumeTiming();
    while (set->Count() > 0) set->Remove(Variant(set->Count() / 2 + 1));
    benchmark::DoNotOptimize(set->Count());
  }
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// One iteration: every member of a set of N read by position, first to last.
void BM_Item_By_Position(benchmark::State& state) {
  const auto points = Make_Points(state.range(0));
  const auto set = Make_Set(points, Make_Keys(state.range(0)));
  for (auto _ : state) {
    for (std::int32_t i = 1; i <= set->Count(); ++i)
      benchmark::DoNotOptimize(set->Item(Variant(i)));
  }
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// One iteration: the XML text of a set of N members.
void BM_XML(benchmark::State& state) {
  const auto points = Make_Points(state.range(0));
  const auto set = Make_Set(points, Make_Keys(state.range(0)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string xml = set->XML();
    bytes = xml.size();
    benchmark::DoNotOptimize(xml.data());
  }
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

BENCHMARK(BM_Add_At_End)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Keyed_Lookup)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Add_At_Front)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Remove_All_By_Key)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Remove_All_By_Position)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Item_By_Position)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XML)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
