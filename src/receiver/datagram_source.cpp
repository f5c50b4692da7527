// The UDP source (udp://): NMEA datagrams, as multiplexers and chart plotters broadcast
// them (port 10110 by custom). A datagram holds whole sentences: one that does not end
// its last line has it ended, so that a sentence never joins the next datagram's.

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "receiver/receiver_source.hpp"
#include "receiver/source_socket.hpp"

namespace morvek::detail {
namespace {

constexpr std::size_t Most_Datagrams_Per_Pass = 256;

class Datagram_Source final : public Receiver_Source,
                              public std::enable_shared_from_this<Datagram_Source> {
 public:
  Datagram_Source(Source_Address address, Sink sink)
      : address_(std::move(address)),
        sink_(std::move(sink)),
        owner_(Message_Loop::Current().Handle()) {}
  ~Datagram_Source() override { Close(); }

  void Open() noexcept override {
    if (open_) return;
    open_ = true;
    // A port that cannot be bound (in use without sharing, a local address this machine
    // lacks) leaves the source silent, as a serial port that does not open.
    fd_ = Open_Udp_Socket(address_.host, address_.port);
    if (fd_ < 0) return;
    try {
      std::weak_ptr<Datagram_Source> self = weak_from_this();
      watch_ = Message_Loop::Current().Watch_Fd(fd_, [self](unsigned) {
        if (auto source = self.lock()) source->On_Readable();
      });
    } catch (...) {
      Release_Descriptor(owner_, fd_, 0);
      fd_ = -1;
    }
  }

  void Close() noexcept override {
    if (!open_) return;
    open_ = false;
    Release_Descriptor(owner_, fd_, watch_);
    fd_ = -1;
    watch_ = 0;
  }

  bool Is_Open() const noexcept override { return open_; }

 private:
  void On_Readable() noexcept {
    std::shared_ptr<Datagram_Source> keep_alive = shared_from_this();
    char datagram[65536];
    for (std::size_t i = 0; i < Most_Datagrams_Per_Pass && open_ && fd_ >= 0; ++i) {
      const ssize_t n = ::recv(fd_, datagram, sizeof datagram - 2, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      std::size_t size = static_cast<std::size_t>(n);
      if (datagram[size - 1] != '\n') {
        datagram[size++] = '\r';
        datagram[size++] = '\n';
      }
      try {
        if (sink_.text) sink_.text(std::string_view(datagram, size));
      } catch (...) {
        // The receiver reports its own failures.
      }
    }
  }

  const Source_Address address_;
  const Sink sink_;
  Loop_Handle owner_;
  bool open_ = false;
  int fd_ = -1;
  Message_Loop::Watch_Id watch_ = 0;
};

}  // namespace

std::shared_ptr<Receiver_Source> Make_Datagram_Source(const Source_Address& address,
                                                      Receiver_Source::Sink sink) {
  return std::make_shared<Datagram_Source>(address, std::move(sink));
}

}  // namespace morvek::detail
