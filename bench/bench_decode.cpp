// Sentences per second through the $GPRMC decoder alone and through the framing of the
// serial text (chunks as a port delivers them), both into a loaded receiver window with
// no view.

#include <benchmark/benchmark.h>

#include <string>

#include "morvek/gps_reading.hpp"
#include "receiver/receiver_window.hpp"

namespace {

const std::string Fix = "$GPRMC,123456,A,3544.032,N,07844.867,W,012.3,180.0,010101,009.0,W*7B";
const std::string Gga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47";

std::shared_ptr<morvek::detail::Receiver_Window> Loaded_Window() {
  auto window = morvek::detail::Receiver_Window::Create();
  window->Ensure_Loaded();
  return window;
}

void BM_Parse_Sentence_Fix(benchmark::State& state) {
  auto window = Loaded_Window();
  for (auto _ : state) window->Parse_Sentence(Fix);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Parse_Sentence_Fix);

void BM_Parse_Sentence_Other(benchmark::State& state) {
  auto window = Loaded_Window();
  for (auto _ : state) window->Parse_Sentence(Gga);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Parse_Sentence_Other);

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

}  // namespace

BENCHMARK_MAIN();
