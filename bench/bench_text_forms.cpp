// Cost of the text forms used on every XML write/read and monitor update, each beside a
// raw baseline that does the same conversion with the C++ and C libraries alone
// (bench/compare prints the ratios).
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>

#include "common/text_forms.hpp"
#include "morvek/time.hpp"
#include "morvek/xml_document.hpp"

namespace {

// Values like those a receiver gives: coordinates, speeds and headings, cycling.
float Next_Value(float value) {
  value += 7.3291f;
  return value > 400.0f ? value - 400.0f : value;
}

void Bench_Format_Single(benchmark::State& state) {
  float value = 35.7338638f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(morvek::detail::Format_Single(value));
    value = Next_Value(value);
  }
}
BENCHMARK(Bench_Format_Single);

// Baseline: "%.7G" by one std::to_chars into a stack buffer, then the string.
void Bench_Raw_General_7(benchmark::State& state) {
  float value = 35.7338638f;
  for (auto _ : state) {
    char buffer[32];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                             std::chars_format::general, 7)
                   .ptr;
    benchmark::DoNotOptimize(std::string(buffer, end));
    value = Next_Value(value);
  }
}
BENCHMARK(Bench_Raw_General_7);

void Bench_Format_Single_Exact(benchmark::State& state) {
  float value = 35.7338638f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(morvek::detail::Format_Single_Exact(value));
    value = Next_Value(value);
  }
}
BENCHMARK(Bench_Format_Single_Exact);

// Baseline: the shortest round-trip digits by one std::to_chars, then the string.
void Bench_Raw_Shortest(benchmark::State& state) {
  float value = 35.7338638f;
  for (auto _ : state) {
    char buffer[32];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    benchmark::DoNotOptimize(std::string(buffer, end));
    value = Next_Value(value);
  }
}
BENCHMARK(Bench_Raw_Shortest);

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

// Baseline: the same date-time text by the C library (gmtime_r and strftime, which has no
// unpadded month or hour, so those are written with snprintf).
void Bench_Raw_Strftime(benchmark::State& state) {
  double serial = 36892.524259259;
  for (auto _ : state) {
    const auto seconds =
        static_cast<std::time_t>(std::llround((serial - morvek::Unix_Epoch_Serial) * 86400.0));
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char time_text[16], buffer[48];
    std::strftime(time_text, sizeof time_text, "%M:%S %p", &parts);
    const int length =
        std::snprintf(buffer, sizeof buffer, "%d/%d/%d %d:%s", parts.tm_mon + 1, parts.tm_mday,
                      parts.tm_year + 1900, (parts.tm_hour + 11) % 12 + 1, time_text);
    benchmark::DoNotOptimize(std::string(buffer, static_cast<std::size_t>(length)));
    serial += 0.37;
  }
}
BENCHMARK(Bench_Raw_Strftime);

void Bench_Parse_Date(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(morvek::detail::Parse_Date("1/1/2001 12:34:56 PM"));
}
BENCHMARK(Bench_Parse_Date);

// Baseline: the same text read by strptime and timegm.
void Bench_Raw_Strptime(benchmark::State& state) {
  for (auto _ : state) {
    std::tm parts{};
    strptime("1/1/2001 12:34:56 PM", "%m/%d/%Y %I:%M:%S %p", &parts);
    benchmark::DoNotOptimize(timegm(&parts) / 86400.0 + morvek::Unix_Epoch_Serial);
  }
}
BENCHMARK(Bench_Raw_Strptime);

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
