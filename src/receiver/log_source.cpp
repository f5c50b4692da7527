// The log source (a file, or "-" for standard input): an NMEA log sent to the receiver as
// its receiver sent it. The time between two RMC sentences is the difference of their
// time fields (divided by the rate); the other sentences follow the RMC before them at
// once. A step backwards or of more than a minute (a log that jumps, a receiver that
// resets) counts as one second, and a step over midnight counts forward. At rate 0 the
// log goes as fast as the loop takes it, a bounded number of lines per pass, so that the
// loop's other work still runs. At the end of the log the source falls silent (and
// NoData follows, as from a receiver that stopped).
//
// The pace follows the loop's clock, so a test with a Manual_Clock replays a log in no
// time. A regular file is read as the lines are needed; a pipe or a terminal when the
// loop finds it readable.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <optional>

#include "morvek/nmea.hpp"
#include "receiver/receiver_source.hpp"
#include "receiver/source_socket.hpp"

namespace morvek::detail {
namespace {

constexpr std::size_t Most_Lines_Per_Pass = 512;
constexpr std::size_t Read_Size = 65536;
// A line longer than this (binary data without a line end) is dropped whole.
constexpr std::size_t Most_Line = 65536;

// Seconds of the day of an RMC sentence's time field.
std::optional<double> Rmc_Seconds(std::string_view line) {
  const std::size_t dollar = line.find('$');
  if (dollar == std::string_view::npos || line.size() < dollar + 7 ||
      line.substr(dollar + 3, 4) != "RMC,")
    return std::nullopt;
  Nmea_Update update;
  if (Decode_Nmea_Sentence(line.substr(dollar), update) != Nmea_Kind::RMC ||
      !update.Has(Nmea_Update::Time))
    return std::nullopt;
  return update.time_ms / 1000.0;
}

class Log_Source final : public Receiver_Source, public std::enable_shared_from_this<Log_Source> {
 public:
  Log_Source(Source_Address address, Sink sink)
      : address_(std::move(address)),
        sink_(std::move(sink)),
        owner_(Message_Loop::Current().Handle()) {}
  ~Log_Source() override { Close(); }

  void Open() noexcept override {
    if (open_) return;
    open_ = true;
    at_end_ = false;
    pending_.clear();
    start_ = 0;
    last_rmc_.reset();
    head_due_.reset();
    fd_ = address_.kind == Source_Kind::Standard_Input
              ? ::fcntl(0, F_DUPFD_CLOEXEC, 0)
              : ::open(address_.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return;  // a log that cannot be read leaves the source silent
    struct stat st {};
    regular_ = ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
    due_ = Message_Loop::Current().Now_Ms();
    // The first lines go in the loop's next pass, as any source's input arrives: the host
    // connects its handlers after Enable.
    Continue_Later();
  }

  void Close() noexcept override {
    if (!open_) return;
    open_ = false;
    Release_Timer(owner_, timer_);
    timer_ = 0;
    Release_Descriptor(owner_, fd_, watch_);
    fd_ = -1;
    watch_ = 0;
    pending_.clear();
  }

  bool Is_Open() const noexcept override { return open_; }

 private:
  // Reads once into pending_; false when nothing came (the end, or a pipe that is empty).
  bool Read_More() noexcept {
    if (fd_ < 0 || at_end_) return false;
    if (start_ > 0) {
      pending_.erase(0, start_);
      start_ = 0;
    }
    const std::size_t before = pending_.size();
    pending_.resize(before + Read_Size);
    ssize_t n;
    do {
      n = ::read(fd_, pending_.data() + before, Read_Size);
    } while (n < 0 && errno == EINTR);
    pending_.resize(before + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
      at_end_ = true;
      Stop_Watching();
      // A last line without its end counts.
      if (pending_.size() > start_ && pending_.back() != '\n') pending_ += '\n';
      return false;
    }
    if (n < 0) return false;
    if (pending_.find('\n') == std::string::npos && pending_.size() > Most_Line) pending_.clear();
    return true;
  }

  void Stop_Watching() noexcept {
    if (watch_ == 0) return;
    if (Message_Loop* loop = Message_Loop::Existing()) loop->Unwatch(watch_);
    watch_ = 0;
  }

  void Watch_For_Input() noexcept {
    if (watch_ != 0 || fd_ < 0) return;
    try {
      std::weak_ptr<Log_Source> self = weak_from_this();
      watch_ = Message_Loop::Current().Watch_Fd(fd_, [self](unsigned) {
        if (auto source = self.lock()) {
          source->Read_More();
          source->Stop_Watching();
          source->Step();
        }
      });
    } catch (...) {
    }
  }

  void Arm(std::int64_t delay_ms) noexcept {
    Release_Timer(owner_, timer_);
    timer_ = 0;
    try {
      std::weak_ptr<Log_Source> self = weak_from_this();
      timer_ = Message_Loop::Current().Add_Timer(
          std::chrono::milliseconds(std::max<std::int64_t>(delay_ms, 1)), [self] {
            if (auto source = self.lock()) {
              Release_Timer(source->owner_, source->timer_);
              source->timer_ = 0;
              source->Step();
            }
          });
    } catch (...) {
    }
  }

  // Steps again during the loop's next pass, whatever its clock says.
  void Continue_Later() noexcept {
    try {
      std::weak_ptr<Log_Source> self = weak_from_this();
      owner_.Post([self] {
        if (auto source = self.lock()) source->Step();
      });
    } catch (...) {
    }
  }

  // The seconds the log waited before this line.
  double Seconds_Before(std::string_view line) {
    std::optional<double> now = Rmc_Seconds(line);
    if (!now) return 0;
    std::optional<double> last = last_rmc_;
    last_rmc_ = now;
    if (!last) return 0;
    double step = *now - *last;
    if (step < -43200) step += 86400;  // over midnight
    return step < 0 || step > 60 ? 1.0 : step;
  }

  // Sends the lines that are due, then waits for the next one's time (or for input).
  void Step() noexcept {
    std::shared_ptr<Log_Source> keep_alive = shared_from_this();
    for (std::size_t sent = 0; open_ && sent < Most_Lines_Per_Pass;) {
      std::size_t end = pending_.find('\n', start_);
      if (end == std::string::npos) {
        if (at_end_ || fd_ < 0) return;
        if (regular_) {
          if (!Read_More() && !at_end_) return;
          continue;
        }
        Watch_For_Input();
        return;
      }
      std::string_view line(pending_.data() + start_, end + 1 - start_);
      if (!head_due_) {
        const double seconds = address_.rate > 0 ? Seconds_Before(line) / address_.rate : 0;
        due_ += static_cast<std::int64_t>(std::llround(seconds * 1000));
        head_due_ = due_;
      }
      const std::int64_t now = Message_Loop::Current().Now_Ms();
      if (*head_due_ > now) {
        Arm(*head_due_ - now);
        return;
      }
      head_due_.reset();
      start_ = end + 1;
      ++sent;
      try {
        if (sink_.text) sink_.text(line);
      } catch (...) {
        // The receiver reports its own failures.
      }
    }
    if (open_) Continue_Later();  // more lines wait: the loop's other work first
  }

  const Source_Address address_;
  const Sink sink_;
  Loop_Handle owner_;
  bool open_ = false, at_end_ = false, regular_ = false;
  int fd_ = -1;
  Message_Loop::Watch_Id watch_ = 0;
  Message_Loop::Timer_Id timer_ = 0;
  std::string pending_;  // read, not yet sent: from start_ on
  std::size_t start_ = 0;
  std::optional<double> last_rmc_;
  std::int64_t due_ = 0;                  // loop time (ms) the last line was due
  std::optional<std::int64_t> head_due_;  // when the first pending line is due
};

}  // namespace

std::shared_ptr<Receiver_Source> Make_Log_Source(const Source_Address& address,
                                                 Receiver_Source::Sink sink) {
  return std::make_shared<Log_Source>(address, std::move(sink));
}

}  // namespace morvek::detail
