// Cost of the text forms used on every XML write/read and monitor update.
#include <benchmark/benchmark.h>

#include <string>

#include "common/text_forms.hpp"
#include "morvek/xml_document.hpp"

namespace {

void Bench_Format_Single(benchmark::State& state) {
  float value = 35.7338638f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(morvek::detail::Format_Single(value));
    value += 0.001f;
  }
}
BENCHMARK(Bench_Format_Single);

void Bench_Format_Single_Exact(benchmark::State& state) {
  float value = 35.7338638f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(morvek::detail::Format_Single_Exact(value));
    value += 0.001f;
  }
}
BENCHMARK(Bench_Format_Single_Exact);

void Bench_Parse_Number(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(morvek::detail::Parse_Number(" -78.74781 "));
}
BENCHMARK(Bench_Parse_Number);

void Bench_Format_Date(benchmark::State& state) {
  double serial = 36892.524259259;
  for (auto _ : state) {
    benchmark::DoNotOptimize(morvek::detail::Format_Date(serial));
    serial += 0.37;
  }
}
BENCHMARK(Bench_Format_Date);

void Bench_Parse_Date(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(morvek::detail::Parse_Date("1/1/2001 12:34:56 PM"));
}
BENCHMARK(Bench_Parse_Date);

// One reading element loaded and its six fields selected, as a reading's load does.
void Bench_Xml_Load_And_Select(benchmark::State& state) {
  const std::string xml =
      "<GPS_READING><ID>-1</ID><GMT>1/1/2001 12:34:56 PM</GMT><LATITUDE>35.733864</LATITUDE>"
      "<LONGITUDE>-78.7478</LONGITUDE><SPEED>12.3</SPEED><DIRECTION>180</DIRECTION>"
      "<LOCKED>True</LOCKED></GPS_READING>";
  const char* paths[] = {"//GPS_READING/GMT",       "//GPS_READING/LATITUDE",
                         "//GPS_READING/LONGITUDE", "//GPS_READING/SPEED",
                         "//GPS_READING/DIRECTION", "//GPS_READING/LOCKED"};
  for (auto _ : state) {
    auto document = morvek::Xml_Document::Create();
    document->Load_XML(xml);
    for (const char* path : paths) benchmark::DoNotOptimize(document->Select_Single_Text(path));
  }
}
BENCHMARK(Bench_Xml_Load_And_Select);

}  // namespace

BENCHMARK_MAIN();
