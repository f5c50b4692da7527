// Serial text framed in chunks of any size: the receive buffer stays bounded, and as long
// as no line outgrows the buffer, chunks frame the same sentences, with the same events
// and readings, as the whole text at once.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "morvek/gps_reading.hpp"
#include "morvek/message_loop.hpp"
#include "receiver/receiver_window.hpp"

namespace {

using morvek::detail::Receiver_Window;

// What a window reported, one entry per event, a fix with its reading's XML.
struct Recorder {
  std::vector<std::string> events;
  std::shared_ptr<Receiver_Window> window = Receiver_Window::Create();
  Recorder() {
    window->Set_Events(
        {[this](const std::shared_ptr<morvek::GPS_Reading>& p) { events.push_back(p->XML()); },
         [this] { events.push_back("Unlocked"); }, [this] { events.push_back("NoData"); }});
    window->Ensure_Loaded();
  }
  ~Recorder() { window->Close(); }
  void Receive(std::string_view text) {
    window->Receive_Text(text);
    morvek::fuzz::Check(window->Input_Buffer().size() <= morvek::detail::Input_Buffer_Limit,
                        "the receive buffer stays bounded");
  }
};

bool Lines_Fit(const std::string& text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end - start >= morvek::detail::Input_Buffer_Limit) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static morvek::Manual_Clock clock{40000.0};
  morvek::Message_Loop::Use_Clock(&clock);
  FuzzedDataProvider input(data, size);
  // The chunk sizes come first, the text is the rest.
  std::vector<std::size_t> chunks;
  const std::size_t count = input.ConsumeIntegralInRange<std::size_t>(0, 16);
  for (std::size_t i = 0; i < count; ++i)
    chunks.push_back(input.ConsumeIntegralInRange<std::size_t>(0, 5000));
  const std::string text = input.ConsumeRemainingBytesAsString();

  Recorder whole, chunked;
  whole.Receive(text);
  std::size_t at = 0;
  for (std::size_t chunk : chunks) {
    chunked.Receive(std::string_view(text).substr(at, chunk));
    at = std::min(text.size(), at + chunk);
  }
  chunked.Receive(std::string_view(text).substr(at));
  if (Lines_Fit(text)) {
    morvek::fuzz::Check(whole.events == chunked.events, "chunks frame what the whole text frames");
    morvek::fuzz::Check(whole.window->Input_Buffer() == chunked.window->Input_Buffer(),
                        "the same partial line waits");
  }
  return 0;
}
