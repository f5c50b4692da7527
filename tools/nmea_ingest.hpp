#pragma once
// NMEA over TCP for `serve --ingest-nmea`: a tracker or a multiplexer connects, says who
// it is in its first line, then sends NMEA sentences, one a line. The first line is the
// unit's token (or, for a unit whose identifier is its token, that identifier), alone or
// as the login sentence "$PGID,TOKEN*hh" that trackers send. The sentences are decoded as
// the complete fix (rule set 2: every sentence of an epoch, checksums verified where
// present), and each locked fix becomes a position of the unit, with its altitude, DOPs
// and satellites; fixes over the unit's rate are dropped and counted. Nothing is sent back, except
// one line with the reason before a refused connection closes. A line longer than Most_Line_Bytes,
// a first line that names no unit, or a connection silent for Idle_Seconds ends the connection.

#include <atomic>
#include <cstdint>
#include <list>
#include <mutex>
#include <thread>

#include "http_listener.hpp"
#include "position_writer.hpp"
#include "unit_registry.hpp"

namespace morvek::tool {

class Nmea_Ingest {
 public:
  static constexpr std::size_t Most_Line_Bytes = 4096;
  static constexpr int Idle_Seconds = 120;

  Nmea_Ingest(const Unit_Registry& units, Position_Writer& writer, int event_type,
              std::size_t most_connections);
  ~Nmea_Ingest();
  Nmea_Ingest(const Nmea_Ingest&) = delete;
  Nmea_Ingest& operator=(const Nmea_Ingest&) = delete;

  // Binds the address and returns the port (Failure "cannot listen on ADDRESS").
  int Bind(const Listen_Address& address);
  void Start();  // accepts on a thread of its own, a thread per connection
  void Stop();   // closes every connection and waits for their threads

  std::uint64_t Positions() const noexcept { return positions_; }

 private:
  struct Connection {
    int fd = -1;
    std::thread thread;
    std::atomic<bool> done{false};
  };
  void Accept_Loop();
  void Serve(Connection& connection, std::string peer);
  void Reap();  // joins the threads of connections that ended (with mutex_ held)

  const Unit_Registry& units_;
  Position_Writer& writer_;
  const int event_type_;
  const std::size_t most_connections_;
  int listen_fd_ = -1;
  int wake_[2] = {-1, -1};  // written when stopping, to wake every poll
  std::thread acceptor_;
  std::mutex mutex_;
  std::list<Connection> connections_;
  std::atomic<std::uint64_t> positions_{0};
};

}  // namespace morvek::tool
