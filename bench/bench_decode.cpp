// Sentences per second through the RMC decoder of a loaded receiver window with no view
// (Parse_Sentence), through the framing of the serial text (chunks as a port delivers
// them), and through GPS_Reading::Load_from_NMEA, each under both sentence rule sets,
// beside two peers (bench/rmc_anchors.hpp): a small C parser of the embedded kind and a
// lean parser with the same 32-bit arithmetic. The ratios of the pairs, from this run,
// are printed at the end (steadier with --benchmark_repetitions=5
// --benchmark_enable_random_interleaving=true); bench/compare runs the same pairs in
// alternating processes.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "morvek/gps_reading.hpp"
#include "ratio_report.hpp"
#include "receiver/receiver_window.hpp"
#include "rmc_anchors.hpp"

namespace {

const std::string Fix = "$GPRMC,123456,A,3544.032,N,07844.867,W,012.3,180.0,010101,009.0,W*7B";
const std::string Gga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47";

// RMC fixes as receivers send them (NMEA 2.1 to 4.1 forms, valid checksums).
const std::vector<std::string> Fixes = {
    "$GPRMC,123456,A,3544.032,N,07844.867,W,012.3,180.0,010101,009.0,W*71",
    "$GPRMC,081836.00,A,3751.6541,S,14507.3652,E,000.05,360.00,130998,011.3,E,A*26",
    "$GPRMC,225446.250,A,4916.45,N,12311.12,W,000.5,054.7,191194,020.3,E,D*19",
    "$GPRMC,142216.000,A,5130.1234,N,00007.5678,W,3.20,271.40,081002,,,A*7C",
    "$GPRMC,003125.00,A,0151.2087,S,03647.8824,E,12.482,95.37,290224,,,A,V*0E",
    "$GPRMC,181505,A,4042.6142,N,07400.4168,W,0.0,0.0,311299,13.1,W*47",
    "$GPRMC,090000.5,A,3345.8012,S,15112.1049,E,25.7,12.9,050620,12.5,E,A*29",
    "$GPRMC,235959.99,A,6409.0521,N,02155.2270,W,101.3,359.9,010129,,,D*4F",
};

// A receiver's output over two seconds: fixes among the other sentences of the epoch, and
// a sentence without a fix. Both rule sets decode these alike, so the difference between
// them is the cost of rule set 1's checks alone.
const std::vector<std::string> Mixed = {
    Fixes[1],
    "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47",
    "$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39",
    "$GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00*74",
    "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K,A*25",
    Fixes[4],
    "$GPGGA,123520,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*4D",
    "$GPRMC,123456,V,,,,,,,010101,,,N*55",
};

std::shared_ptr<morvek::detail::Receiver_Window> Loaded_Window(int rules = 0) {
  auto window = morvek::detail::Receiver_Window::Create();
  window->Ensure_Loaded();
  window->Set_Sentence_Rules(rules);
  return window;
}

void BM_Parse_Sentence_Fix(benchmark::State& state) {
  auto window = Loaded_Window(static_cast<int>(state.range(0)));
  for (auto _ : state) window->Parse_Sentence(Fix);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Parse_Sentence_Fix)->ArgName("rules")->Arg(0)->Arg(1);

void BM_Parse_Sentence_Other(benchmark::State& state) {
  auto window = Loaded_Window(static_cast<int>(state.range(0)));
  for (auto _ : state) window->Parse_Sentence(Gga);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Parse_Sentence_Other)->ArgName("rules")->Arg(0)->Arg(1);

// The receiver's decode of a set of sentences, each set once per iteration.
void Decode_Set(benchmark::State& state, const std::vector<std::string>& set) {
  auto window = Loaded_Window(static_cast<int>(state.range(0)));
  for (auto _ : state)
    for (const std::string& sentence : set) window->Parse_Sentence(sentence);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(set.size()));
}
void BM_Decode_Fixes(benchmark::State& state) { Decode_Set(state, Fixes); }
void BM_Decode_Mixed(benchmark::State& state) { Decode_Set(state, Mixed); }
BENCHMARK(BM_Decode_Fixes)->ArgName("rules")->Arg(0)->Arg(1);
BENCHMARK(BM_Decode_Mixed)->ArgName("rules")->Arg(0)->Arg(1);

// Framing: a mix of one fix and one other sentence per pair, delivered in chunks of
// `range(0)` bytes.
void BM_Framing(benchmark::State& state) {
  auto window = Loaded_Window();
  std::string stream;
  for (int i = 0; i < 64; ++i) stream += Fix + "\r\n" + Gga + "\r\n";
  const std::size_t chunk = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    for (std::size_t at = 0; at < stream.size(); at += chunk)
      window->Receive_Text(std::string_view(stream).substr(at, chunk));
  }
  state.SetItemsProcessed(state.iterations() * 128);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(stream.size()));
}
BENCHMARK(BM_Framing)->Arg(1)->Arg(16)->Arg(4096);

void BM_Load_from_NMEA(benchmark::State& state) {
  auto reading = morvek::GPS_Reading::Create();
  for (auto _ : state) benchmark::DoNotOptimize(reading->Load_from_NMEA(Fix));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Load_from_NMEA);

// The pairs: the same fixes through Load_from_NMEA and through the two peers.
void BM_Load_Fixes(benchmark::State& state) {
  auto reading = morvek::GPS_Reading::Create();
  const auto rules = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state)
    for (const std::string& sentence : Fixes)
      benchmark::DoNotOptimize(reading->Load_from_NMEA(sentence, rules));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(Fixes.size()));
}
BENCHMARK(BM_Load_Fixes)->ArgName("rules")->Arg(0)->Arg(1);

void BM_Small_C_Parser(benchmark::State& state) {
  for (auto _ : state) {
    for (const std::string& sentence : Fixes) {
      small_rmc frame;
      if (!small_parse_rmc(&frame, sentence.c_str())) state.SkipWithError("refused a fix");
      // What a host takes from it: the floats and the time.
      float values[5] = {small_tocoord(&frame.latitude), small_tocoord(&frame.longitude),
                         small_tofloat(&frame.speed), small_tofloat(&frame.course),
                         static_cast<float>(frame.valid)};
      long long when = small_gettime(&frame.date, &frame.time);
      benchmark::DoNotOptimize(values);
      benchmark::DoNotOptimize(when);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(Fixes.size()));
}
BENCHMARK(BM_Small_C_Parser);

void BM_Lean_Parser(benchmark::State& state) {
  for (auto _ : state) {
    for (const std::string& sentence : Fixes) {
      bench::Lean_Fix fix;
      benchmark::DoNotOptimize(bench::Lean_Parse_Rmc(sentence, fix));
      benchmark::DoNotOptimize(fix);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(Fixes.size()));
}
BENCHMARK(BM_Lean_Parser);

// The peers must read the fixes as the library does, or the pairs compare nothing: the lean
// parser bit for bit, the C parser within its fixed-point rounding.
bool Peers_Agree() {
  bool agree = true;
  for (const std::string& sentence : Fixes) {
    auto reading = morvek::GPS_Reading::Create();
    bench::Lean_Fix lean{};
    small_rmc small{};
    bool loaded = reading->Load_from_NMEA(sentence);
    if (!loaded || !bench::Lean_Parse_Rmc(sentence, lean) ||
        !small_parse_rmc(&small, sentence.c_str()) || lean.gmt != reading->GMT() ||
        lean.latitude != reading->Latitude() || lean.longitude != reading->Longitude() ||
        lean.speed != reading->Speed() || lean.direction != reading->Direction() ||
        std::fabs(small_tocoord(&small.latitude) - reading->Latitude()) > 1e-4f ||
        std::fabs(small_tocoord(&small.longitude) - reading->Longitude()) > 1e-4f) {
      std::fprintf(stderr, "peers disagree on %s\n", sentence.c_str());
      agree = false;
    }
  }
  return agree;
}

void Print_Ratios(const bench::Ratio_Reporter& r) {
  std::printf("\nRatios of this run (items per second; higher is better):\n");
  r.Print_Rate("Parse_Sentence, a fix (rules 0)", "BM_Parse_Sentence_Fix/rules:0",
               "(goal >= 2 M/s)");
  r.Print_Rate("Load_from_NMEA, fixes (rules 0)", "BM_Load_Fixes/rules:0", "(goal >= 6 M/s)");
  r.Print_Ratio("Load_from_NMEA / small C parser", "BM_Load_Fixes/rules:0", "BM_Small_C_Parser",
                "(goal >= 2)");
  r.Print_Ratio("Load_from_NMEA / lean parser", "BM_Load_Fixes/rules:0", "BM_Lean_Parser", "");
  r.Print_Ratio("Parse_Sentence fixes / lean parser", "BM_Decode_Fixes/rules:0", "BM_Lean_Parser",
                "");
  std::printf("Cost of rule set 1 over rule set 0 (time ratio; goal <= 1.10):\n");
  for (const char* name : {"BM_Parse_Sentence_Fix", "BM_Parse_Sentence_Other", "BM_Decode_Fixes",
                           "BM_Decode_Mixed", "BM_Load_Fixes"}) {
    std::string what = std::string(name + 3) + ", rules 1 / rules 0";
    r.Print_Ratio(what.c_str(), std::string(name) + "/rules:0", std::string(name) + "/rules:1", "");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (!Peers_Agree()) return 1;
  // Another output format (bench/compare reads JSON) gets the library's own reporter and
  // no ratios.
  bool console = true;
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]).starts_with("--benchmark_format=") &&
        std::string_view(argv[i]) != "--benchmark_format=console")
      console = false;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!console) {
    benchmark::RunSpecifiedBenchmarks();
  } else {
    bench::Ratio_Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    Print_Ratios(reporter);
  }
  benchmark::Shutdown();
  return 0;
}
