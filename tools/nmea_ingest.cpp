/*
 * Accepts NMEA over TCP and passes the positions to the writer, with one thread for accepting and
 * one per connection. Bind comes first, then Start. A connection names its unit in the first line;
 * later lines go through a Fix_Reader, the filter and the unit's rate, and then to the writer in
 * batches. Stop writes a byte to the wake pipe that nobody reads, so it stays readable and wakes
 * all the threads; a later Start would therefore end at once. The list of connections is guarded
 * by mutex_.
 */
#include "nmea_ingest.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "command_line.hpp"
#include "ingest_http.hpp"
#include "morvek/gps_reading.hpp"
#include "morvek/text.hpp"
#include "nmea_fixes.hpp"
#include "value_text.hpp"

namespace morvek::tool {
namespace {

// The wait for data while a connection has not yet named its unit; afterwards Idle_Seconds
// applies.
constexpr int First_Line_Seconds = 10;
// Handed to Submit with a batch; a batch it turns down is counted as lost.
constexpr auto Queue_Patience = std::chrono::seconds(10);

// MSG_NOSIGNAL keeps a peer that has gone away from raising SIGPIPE, which would end the whole
// server. The result is dropped because the connection is closed after such a line anyway.
void Send_Line(int fd, const std::string& text) {
  const std::string line = text + "\r\n";
  (void)::send(fd, line.data(), line.size(), MSG_NOSIGNAL);
}

// IPv6 hosts get brackets so that the colon before the port stands out. A family other than the
// two gives "[?]:0".
std::string Peer_Name(const sockaddr_storage& address) {
  char host[INET6_ADDRSTRLEN] = "?";
  int port = 0;
  if (address.ss_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(&address);
    ::inet_ntop(AF_INET, &in->sin_addr, host, sizeof host);
    port = ntohs(in->sin_port);
    return std::string(host) + ":" + std::to_string(port);
  }
  if (address.ss_family == AF_INET6) {
    const auto* in = reinterpret_cast<const sockaddr_in6*>(&address);
    ::inet_ntop(AF_INET6, &in->sin6_addr, host, sizeof host);
    port = ntohs(in->sin6_port);
  }
  return "[" + std::string(host) + "]:" + std::to_string(port);
}

// The credential of a first line: "$PGID,TOKEN*hh" (the checksum is not needed) or the
// token alone.
std::string Credential_Of(std::string_view line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  // "$PGID,T1*5A" gives "T1". Without a "*", find returns npos and the whole rest is kept.
  if (line.substr(0, 6) == "$PGID,") {
    line.remove_prefix(6);
    line = line.substr(0, line.find('*'));
  }
  return std::string(line);
}

}  // namespace

Nmea_Ingest::Nmea_Ingest(const Unit_Registry& units, Position_Writer& writer, int event_type,
                         std::size_t most_connections)
    : units_(units), writer_(writer), event_type_(event_type), most_connections_(most_connections) {
  // The pipe is made here so that Stop, and with it the destructor, works even if Bind or Start
  // was not called.
  if (::pipe2(wake_, O_CLOEXEC) != 0)
    throw Failure("cannot make a pipe: " + std::string(std::strerror(errno)));
}

Nmea_Ingest::~Nmea_Ingest() {
  // The threads poll these descriptors, so they have to be finished before the descriptors are
  // closed.
  Stop();
  for (int fd : {wake_[0], wake_[1], listen_fd_})
    if (fd >= 0) ::close(fd);
}

// Tries the addresses the host resolves to until one listens, and returns the port in use. For
// port 0 the system picks one, which getsockname then reports.
int Nmea_Ingest::Bind(const Listen_Address& address) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(address.port);
  if (int error = ::getaddrinfo(address.host.c_str(), port.c_str(), &hints, &found); error != 0)
    throw Failure("cannot listen on " + address.Text(address.port) + ": " + ::gai_strerror(error));
  int saved = 0;
  for (addrinfo* a = found; a != nullptr && listen_fd_ < 0; a = a->ai_next) {
    int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    // Allows a restarted server to bind while old connections on the port are still in TIME_WAIT.
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, SOMAXCONN) == 0) {
      listen_fd_ = fd;
    } else {
      // Saved before close, which may overwrite errno.
      saved = errno;
      ::close(fd);
    }
  }
  ::freeaddrinfo(found);
  if (listen_fd_ < 0)
    throw Failure("cannot listen on " + address.Text(address.port) + ": " + std::strerror(saved));
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&bound), &length);
  return ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                           : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
}

// The thread reads listen_fd_ without a lock, so Bind must have set it by now.
void Nmea_Ingest::Start() { acceptor_ = std::thread(&Nmea_Ingest::Accept_Loop, this); }

// The acceptor is joined first, so no connection can be added while the list is walked. The joins
// below run with mutex_ held, hence Serve must not take it. A second call finds nothing left to
// join.
void Nmea_Ingest::Stop() {
  if (wake_[1] >= 0) (void)!::write(wake_[1], "x", 1);
  if (acceptor_.joinable()) acceptor_.join();
  std::lock_guard lock(mutex_);
  for (Connection& c : connections_)
    if (c.thread.joinable()) c.thread.join();
  connections_.clear();
}

// The caller holds mutex_. A connection sets done as its last act, so the join here hardly waits.
void Nmea_Ingest::Reap() {
  for (auto c = connections_.begin(); c != connections_.end();) {
    if (c->done) {
      c->thread.join();
      c = connections_.erase(c);
    } else {
      ++c;
    }
  }
}

void Nmea_Ingest::Accept_Loop() {
  for (;;) {
    pollfd watched[2] = {{listen_fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    // After an interrupted poll both revents are still 0, and the loop simply polls again.
    if (::poll(watched, 2, -1) < 0 && errno != EINTR) return;
    // Looked at before the listening socket, so a client that is waiting during a stop is not
    // accepted any more.
    if (watched[1].revents != 0) return;
    if ((watched[0].revents & POLLIN) == 0) continue;
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    int fd = ::accept4(listen_fd_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard lock(mutex_);
    // Finished connections are cleared out before counting, or they would take up places under the
    // limit.
    Reap();
    if (connections_.size() >= most_connections_) {
      Send_Line(fd, "ERROR the server has " + std::to_string(most_connections_) +
                        " NMEA connections open already");
      ::close(fd);
      continue;
    }
    // The thread keeps a reference to this element, so the container must not move its elements
    // when others are added or erased.
    Connection& c = connections_.emplace_back();
    c.fd = fd;
    c.thread = std::thread(&Nmea_Ingest::Serve, this, std::ref(c), Peer_Name(peer));
  }
}

// Runs on the connection's own thread and closes its socket at the end. Whatever ends the loop,
// control passes through the closing steps below: the last epoch, the log line, the lease and
// done.
void Nmea_Ingest::Serve(Connection& connection, std::string peer) {
  const int fd = connection.fd;
  std::string buffer;
  std::shared_ptr<Unit_State> unit;
  std::optional<Unit_Lease> lease;
  // The complete fix: every sentence of an epoch in one position.
  Fix_Reader reader(2);
  std::vector<Fix> fixes;
  std::uint64_t kept = 0, over_rate = 0, lost = 0;
  // Each locked fix with a position and a time, within the unit's rate.
  auto Take_Fixes = [&](const std::vector<Fix>& done, std::vector<Pending_Position>& out) {
    for (const Fix& fix : done) {
      if (!fix.Has_Position() || !fix.gmt || !fix.locked.value_or(false)) continue;
      // Asked after the filter above, so a fix that would be dropped anyway uses up none of the
      // unit's rate.
      if (!unit->Take(1)) {
        ++over_rate;
        continue;
      }
      Pending_Position p;
      p.observer = unit->Name();
      p.event_type = static_cast<std::int16_t>(event_type_);
      p.name = Iso_Time(*fix.gmt);
      p.notes = "nmea";
      p.fix = fix;
      out.push_back(std::move(p));
    }
  };
  std::string why_closed = "closed by the unit";
  bool open = true;
  while (open) {
    pollfd watched[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    const int wait = (unit ? Idle_Seconds : First_Line_Seconds) * 1000;
    const int ready = ::poll(watched, 2, wait);
    if (ready < 0 && errno == EINTR) continue;
    if (watched[1].revents != 0) {
      why_closed = "the server stops";
      break;
    }
    if (ready == 0) {
      why_closed = unit ? "silent too long" : "no first line";
      if (!unit) Send_Line(fd, "ERROR send the unit's token as the first line");
      break;
    }
    char chunk[16384];
    const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
    // Zero means the peer closed its side and a negative value an error; both keep the reason set
    // at the start.
    if (got <= 0) break;
    buffer.append(chunk, static_cast<std::size_t>(got));
    std::vector<Pending_Position> positions;
    std::size_t start = 0;
    // Only text up to a newline is taken. If a chunk ends in "$GPR", those four bytes stay in the
    // buffer until the rest of the line arrives.
    for (std::size_t end; (end = buffer.find('\n', start)) != std::string::npos; start = end + 1) {
      std::string_view line(buffer.data() + start, end - start);
      while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (!unit) {
        unit = units_.By_Token(Credential_Of(line));
        if (!unit) {
          Send_Line(fd, "ERROR the first line names no unit: send the unit's token");
          why_closed = "refused: the first line names no unit";
          open = false;
          break;
        }
        // The lease counts this connection against the unit's limit for as long as it is held.
        lease.emplace(unit);
        if (!lease->Held()) {
          Send_Line(fd, "ERROR unit " + unit->Name() + " has " +
                            std::to_string(units_.Limits().most_open) +
                            " connections open already");
          why_closed = "refused: too many connections of the unit";
          open = false;
          break;
        }
        // The first line serves as the credential alone; lines that came with it in the same chunk
        // are decoded in this same pass.
        continue;
      }
      fixes.clear();
      reader.Line(line, fixes);
      Take_Fixes(fixes, positions);
    }
    // Cut once after the loop, because the line views point into the buffer.
    buffer.erase(0, start);
    // Measures the unfinished rest; without a bound, a sender that leaves out newlines would make
    // the buffer grow on and on.
    if (open && buffer.size() > Most_Line_Bytes) {
      Send_Line(fd, "ERROR a line is longer than " + std::to_string(Most_Line_Bytes) + " bytes");
      why_closed = "a line too long";
      open = false;
    }
    if (!positions.empty()) {
      // Taken before the move, after which the vector's size can no longer be relied on.
      const std::size_t count = positions.size();
      if (writer_.Submit(std::move(positions), Queue_Patience))
        kept += count;
      else
        lost += count;
    }
  }
  // A unit refused for too many connections comes here too, but its reader is empty, so the counts
  // do not change.
  if (unit) {  // the epoch the unit was in when it stopped
    std::vector<Pending_Position> positions;
    fixes.clear();
    reader.Finish(fixes);
    Take_Fixes(fixes, positions);
    const std::size_t count = positions.size();
    if (writer_.Submit(std::move(positions), Queue_Patience))
      kept += count;
    else
      lost += count;
  }
  ::shutdown(fd, SHUT_RDWR);
  ::close(fd);
  // The shared total grows when a connection ends, so one still running is not yet in it.
  positions_ += kept;
  std::fprintf(stderr,
               "serve: NMEA from %s%s%s: %llu positions, %llu over the rate, %llu sentences not "
               "decoded, %llu not queued; %s\n",
               peer.c_str(), unit ? " as unit " : "",
               unit ? Terminal_Text(unit->Name()).c_str() : "",
               static_cast<unsigned long long>(kept), static_cast<unsigned long long>(over_rate),
               static_cast<unsigned long long>(reader.Tally().undecodable),
               static_cast<unsigned long long>(lost), why_closed.c_str());
  // Given back before done is set, so the unit's place is free by the time the connection counts
  // as finished.
  lease.reset();
  connection.done = true;
}

}  // namespace morvek::tool
