// The complete-fix decoder (rule set 2) on the sentences of real receivers: the pure
// sentence decoder alone, with the epochs that gather them, and a lean parser in the
// manner of minmea on the same sentences (bench/minmea_like.hpp). The sentences are those
// of the NMEA corpus (../shared/corpus/nmea) of the kinds both read, or a built-in
// receiver's cycles when the corpus is absent. The ratio of this run is printed at the
// end; bench/compare runs the same pair in alternating processes, and the decode command
// against gpsd's gpsdecode.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "minmea_like.hpp"
#include "morvek/nmea.hpp"
#include "ratio_report.hpp"

namespace {

namespace fs = std::filesystem;

bool Both_Read(std::string_view sentence) {
  switch (morvek::Nmea_Kind_Of(sentence)) {
    case morvek::Nmea_Kind::RMC:
    case morvek::Nmea_Kind::GGA:
    case morvek::Nmea_Kind::GNS:
    case morvek::Nmea_Kind::GLL:
    case morvek::Nmea_Kind::VTG:
    case morvek::Nmea_Kind::GSA:
    case morvek::Nmea_Kind::GSV:
    case morvek::Nmea_Kind::ZDA:
    case morvek::Nmea_Kind::GST:
      return true;
    default:
      return false;
  }
}

std::vector<std::string> Built_In() {
  std::vector<std::string> cycle = {
      "$GPRMC,123519.00,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W,A*2C",
      "$GPGGA,123519.00,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*4C",
      "$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39",
      "$GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00*74",
      "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K,A*25",
  };
  return cycle;
}

// The corpus's sentences of the kinds both parsers read, from their "$" to the line end.
const std::vector<std::string>& Sentences() {
  static const std::vector<std::string> sentences = [] {
    std::vector<std::string> out;
    const fs::path folder = fs::path(MORVEK_CORPUS_DIR) / "nmea";
    if (fs::is_directory(folder)) {
      std::vector<fs::path> logs;
      for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".log") logs.push_back(entry.path());
      std::sort(logs.begin(), logs.end());
      for (const fs::path& log : logs) {
        std::ifstream in(log, std::ios::binary);
        std::string line;
        while (std::getline(in, line)) {
          while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
          std::size_t dollar = line.find('$');
          if (dollar == std::string::npos) continue;
          std::string sentence = line.substr(dollar);
          if (Both_Read(sentence)) out.push_back(sentence);
        }
      }
    }
    if (out.empty()) out = Built_In();
    return out;
  }();
  return sentences;
}

void BM_Complete_Fix_Decoder(benchmark::State& state) {
  const std::vector<std::string>& sentences = Sentences();
  morvek::Nmea_Update update;
  for (auto _ : state) {
    for (const std::string& sentence : sentences) {
      benchmark::DoNotOptimize(morvek::Decode_Nmea_Sentence(sentence, update));
      benchmark::DoNotOptimize(update);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(sentences.size()));
}
BENCHMARK(BM_Complete_Fix_Decoder);

void BM_Complete_Fix_Epochs(benchmark::State& state) {
  const std::vector<std::string>& sentences = Sentences();
  morvek::Nmea_Update update;
  morvek::Nmea_Epochs epochs;
  epochs.Set_Fallback_Date(2024, 5, 18);
  for (auto _ : state) {
    for (const std::string& sentence : sentences) {
      if (morvek::Decode_Nmea_Sentence(sentence, update) == morvek::Nmea_Kind::None) continue;
      for (int i = 0, n = epochs.Add(update); i < n; ++i)
        benchmark::DoNotOptimize(epochs.Completed(i));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(sentences.size()));
}
BENCHMARK(BM_Complete_Fix_Epochs);

void BM_Minmea_Like(benchmark::State& state) {
  const std::vector<std::string>& sentences = Sentences();
  bench::lean::Parsed parsed;
  for (auto _ : state) {
    for (const std::string& sentence : sentences) {
      const bench::lean::Kind kind = bench::lean::Parse(sentence.c_str(), parsed);
      // What a host takes from a position: its degrees.
      if (kind == bench::lean::Kind::Gga || kind == bench::lean::Kind::Gns) {
        double where[2] = {bench::lean::Degrees(parsed.gga.latitude),
                           bench::lean::Degrees(parsed.gga.longitude)};
        benchmark::DoNotOptimize(where);
      } else if (kind == bench::lean::Kind::Rmc) {
        double where[2] = {bench::lean::Degrees(parsed.rmc.latitude),
                           bench::lean::Degrees(parsed.rmc.longitude)};
        benchmark::DoNotOptimize(where);
      }
      benchmark::DoNotOptimize(kind);
      benchmark::DoNotOptimize(parsed);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(sentences.size()));
}
BENCHMARK(BM_Minmea_Like);

// The pair compares alike work only if both read the sentences alike: the same positions
// of the GGA sentences both accept.
bool Peers_Agree() {
  int compared = 0, differ = 0;
  for (const std::string& sentence : Sentences()) {
    morvek::Nmea_Update update;
    bench::lean::Parsed parsed;
    if (morvek::Decode_Nmea_Sentence(sentence, update) != morvek::Nmea_Kind::GGA ||
        bench::lean::Parse(sentence.c_str(), parsed) != bench::lean::Kind::Gga ||
        !update.Has(morvek::Nmea_Update::Position))
      continue;
    ++compared;
    if (std::fabs(std::fabs(*update.fix.latitude) - bench::lean::Degrees(parsed.gga.latitude)) >
        1e-6)
      ++differ;
  }
  if (compared == 0 || differ * 100 > compared) {
    std::fprintf(stderr, "the parsers disagree on %d of %d GGA positions\n", differ, compared);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (!Peers_Agree()) return 1;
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
    std::printf("%zu sentences of the kinds both parsers read\n", Sentences().size());
    bench::Ratio_Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRatios of this run (time; lower is better):\n");
    reporter.Print_Ratio("complete-fix decoder / minmea-like parser", "BM_Minmea_Like",
                         "BM_Complete_Fix_Decoder", "(goal <= 1.5)");
    reporter.Print_Ratio("decoder and epochs / minmea-like parser", "BM_Minmea_Like",
                         "BM_Complete_Fix_Epochs", "");
  }
  benchmark::Shutdown();
  return 0;
}
