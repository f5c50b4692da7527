// Loading a reading or an event from a document of many elements of its kind, against
// the raw baseline of parsing the same text alone: with the first match found in one
// walk the load costs about what the parse costs, at any size (the ratio stays flat as
// the element count grows eightfold).

#include <benchmark/benchmark.h>

#include <string>

#include "morvek/geocoded_event.hpp"
#include "morvek/gps_reading.hpp"
#include "morvek/xml_document.hpp"

namespace {

std::string Many_Then_One(const std::string& element, const std::string& last_child, int count) {
  std::string xml = "<ROOT>";
  for (int i = 0; i < count; ++i) xml += "<" + element + "/>";
  return xml + "<" + element + ">" + last_child + "</" + element + "></ROOT>";
}

const std::string& Readings(int count) {
  static std::string xml;
  static int made = -1;
  if (made != count) xml = Many_Then_One("GPS_READING", "<SPEED>1</SPEED>", made = count);
  return xml;
}

const std::string& Events(int count) {
  static std::string xml;
  static int made = -1;
  if (made != count) xml = Many_Then_One("GEOCODED_EVENT", "<NAME>n</NAME>", made = count);
  return xml;
}

void BM_Parse_Readings(benchmark::State& state) {
  const std::string& xml = Readings(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(morvek::Xml_Document::Create()->Load_XML(xml));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Parse_Readings)->Arg(16000)->Arg(128000)->Unit(benchmark::kMillisecond);

void BM_Load_Reading(benchmark::State& state) {
  const std::string& xml = Readings(static_cast<int>(state.range(0)));
  auto reading = morvek::GPS_Reading::Create();
  for (auto _ : state) benchmark::DoNotOptimize(reading->Load_From_XML(xml));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Load_Reading)->Arg(16000)->Arg(128000)->Unit(benchmark::kMillisecond);

void BM_Parse_Events(benchmark::State& state) {
  const std::string& xml = Events(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(morvek::Xml_Document::Create()->Load_XML(xml));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Parse_Events)->Arg(4000)->Arg(32000)->Unit(benchmark::kMillisecond);

void BM_Load_Event(benchmark::State& state) {
  const std::string& xml = Events(static_cast<int>(state.range(0)));
  auto event = morvek::Geocoded_Event::Create();
  for (auto _ : state) benchmark::DoNotOptimize(event->Load_From_XML(xml));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Load_Event)->Arg(4000)->Arg(32000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
