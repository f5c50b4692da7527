#pragma once
// What a receiver reads instead of its serial port when GPS.Source names something
// (source_address.hpp): a TCP stream, UDP datagrams, gpsd or a log. Each source hands the
// receiver what arrives, on the owning thread's Message_Loop, through its Sink: NMEA text
// to frame as the serial port's is, or, from gpsd, one JSON report line at a time.
//
// Open and Close never report errors, as the serial port's Enable and Disable do not: a
// source that cannot reach its peer keeps trying (TCP and gpsd reconnect with a growing
// pause, 1 s doubling to 30 s), and the silence meanwhile shows as NoData.
//
// Thread rule: a source belongs to the thread that created it; its watches and timers
// are on that thread's loop. Close on another thread leaves the unwatching and closing to
// that loop (at once when it has ended), as the serial port does.

#include <functional>
#include <memory>
#include <string_view>

#include "receiver/source_address.hpp"

namespace morvek::detail {

class Receiver_Source {
 public:
  struct Sink {
    std::function<void(std::string_view text)> text;    // NMEA text, any amount
    std::function<void(std::string_view line)> report;  // gpsd: one report line
    std::function<void()> state;                        // the connection came or went
  };

  virtual ~Receiver_Source() = default;
  // Starts reading (connects, binds, opens); does nothing when open.
  virtual void Open() noexcept = 0;
  // Stops for good until the next Open; does nothing when closed.
  virtual void Close() noexcept = 0;
  // True from Open to Close, also while a TCP source waits to connect again.
  virtual bool Is_Open() const noexcept = 0;
};

// The source of `address`, telling `sink`.
std::shared_ptr<Receiver_Source> Make_Receiver_Source(const Source_Address& address,
                                                      Receiver_Source::Sink sink);

}  // namespace morvek::detail
