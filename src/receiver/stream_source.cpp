// The TCP sources: an NMEA stream (tcp://) and gpsd (gpsd://). Both connect without
// blocking the loop, read what arrives, and when the peer goes away (or cannot be
// reached) try again after a pause that doubles from 1 s to 30 s; a connection that
// delivered data starts the pause at 1 s again. gpsd is asked for its JSON reports as
// soon as the connection is made, and its lines go to the sink one at a time.

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "receiver/gpsd_report.hpp"
#include "receiver/receiver_source.hpp"
#include "receiver/source_socket.hpp"

namespace morvek::detail {
namespace {

constexpr std::chrono::milliseconds First_Pause{1000};
constexpr std::chrono::milliseconds Longest_Pause{30000};
// How often a connection under way is looked at.
constexpr std::chrono::milliseconds Connect_Check{20};
constexpr std::size_t Most_Per_Read = 65536;
constexpr const char Gpsd_Watch[] = "?WATCH={\"enable\":true,\"json\":true}\n";

class Stream_Source final : public Receiver_Source,
                            public std::enable_shared_from_this<Stream_Source> {
 public:
  Stream_Source(Source_Address address, Sink sink)
      : address_(std::move(address)),
        sink_(std::move(sink)),
        gpsd_(address_.kind == Source_Kind::Gpsd),
        owner_(Message_Loop::Current().Handle()) {}
  ~Stream_Source() override { Close(); }

  void Open() noexcept override {
    if (open_) return;
    open_ = true;
    pause_ = First_Pause;
    Connect();
  }

  void Close() noexcept override {
    if (!open_) return;
    open_ = false;
    const bool was_connected = connected_;
    Drop();  // its timer too
    if (was_connected && sink_.state) sink_.state();
  }

  bool Is_Open() const noexcept override { return open_; }

 private:
  template <class F>
  Message_Loop::Timer_Id Timer(std::chrono::milliseconds interval, F work) {
    std::weak_ptr<Stream_Source> self = weak_from_this();
    return Message_Loop::Current().Add_Timer(interval, [self, work] {
      if (auto source = self.lock()) work(*source);
    });
  }

  void Connect() noexcept {
    fd_ = Start_Tcp_Connection(address_.host, address_.port);
    if (fd_ < 0) {
      Wait_To_Retry();
      return;
    }
    try {
      std::weak_ptr<Stream_Source> self = weak_from_this();
      watch_ = Message_Loop::Current().Watch_Fd(fd_, [self](unsigned events) {
        if (auto source = self.lock()) source->On_Descriptor(events);
      });
      timer_ = Timer(Connect_Check, [](Stream_Source& s) { s.Check_Connection(); });
    } catch (...) {
      Drop();
      Wait_To_Retry();
    }
  }

  void Check_Connection() noexcept {
    if (connected_ || fd_ < 0) return;
    const int state = Tcp_Connection_State(fd_);
    if (state == 0) return;
    if (state < 0) {  // Drop and Connected_Now both stop the connect timer
      Drop();
      Wait_To_Retry();
      return;
    }
    Connected_Now();
  }

  void Connected_Now() noexcept {
    connected_ = true;
    Stop_Timer();
    if (gpsd_) (void)::send(fd_, Gpsd_Watch, sizeof Gpsd_Watch - 1, MSG_NOSIGNAL);
    if (sink_.state) sink_.state();
  }

  void On_Descriptor(unsigned) noexcept {
    // The source may be closed, and the receiver with it, by what the sink does.
    std::shared_ptr<Stream_Source> keep_alive = shared_from_this();
    if (fd_ < 0) return;
    if (!connected_) {
      if (Tcp_Connection_State(fd_) < 0) {
        Drop();
        Wait_To_Retry();
        return;
      }
      Connected_Now();
    }
    char chunk[8192];
    std::size_t taken = 0;
    while (open_ && fd_ >= 0 && taken < Most_Per_Read) {
      const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
      if (n > 0) {
        taken += static_cast<std::size_t>(n);
        delivered_ = true;
        Deliver(std::string_view(chunk, static_cast<std::size_t>(n)));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
      // The peer closed the connection, or it failed: try again after a pause.
      const bool was_connected = connected_;
      Drop();
      Wait_To_Retry();
      if (was_connected && sink_.state) sink_.state();
      return;
    }
  }

  void Deliver(std::string_view text) {
    try {
      if (!gpsd_) {
        if (sink_.text) sink_.text(text);
        return;
      }
      lines_.append(text);
      std::size_t start = 0;
      for (std::size_t end; open_ && (end = lines_.find('\n', start)) != std::string::npos;
           start = end + 1) {
        std::string_view line(lines_.data() + start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (sink_.report) sink_.report(line);
      }
      if (!open_) return;
      lines_.erase(0, start);
      if (lines_.size() > Gpsd_Line_Limit) lines_.clear();  // no report is that long
    } catch (...) {
      // What the receiver does with the text reports its own failures.
    }
  }

  void Stop_Timer() noexcept {
    Release_Timer(owner_, timer_);
    timer_ = 0;
  }

  // Ends the connection (or the attempt), keeping the source open.
  void Drop() noexcept {
    Stop_Timer();
    Release_Descriptor(owner_, fd_, watch_);
    fd_ = -1;
    watch_ = 0;
    connected_ = false;
    lines_.clear();
  }

  void Wait_To_Retry() noexcept {
    if (!open_) return;
    if (delivered_) pause_ = First_Pause;
    delivered_ = false;
    const std::chrono::milliseconds pause = pause_;
    pause_ = std::min(pause_ * 2, Longest_Pause);
    try {
      timer_ = Timer(pause, [](Stream_Source& s) {
        s.Stop_Timer();
        if (s.open_ && s.fd_ < 0) s.Connect();
      });
    } catch (...) {
      // No timer: the source stays silent until it is opened again.
    }
  }

  const Source_Address address_;
  const Sink sink_;
  const bool gpsd_;
  Loop_Handle owner_;
  bool open_ = false, connected_ = false, delivered_ = false;
  int fd_ = -1;
  Message_Loop::Watch_Id watch_ = 0;
  Message_Loop::Timer_Id timer_ = 0;  // the connection check, or the pause before a retry
  std::chrono::milliseconds pause_ = First_Pause;
  std::string lines_;  // gpsd: text of a report line not yet complete
};

}  // namespace

std::shared_ptr<Receiver_Source> Make_Stream_Source(const Source_Address& address,
                                                    Receiver_Source::Sink sink) {
  return std::make_shared<Stream_Source>(address, std::move(sink));
}

}  // namespace morvek::detail
