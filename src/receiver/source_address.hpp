#pragma once
// Where a receiver reads from besides its serial port: the text of GPS.Source.
//
//   tcp://HOST:PORT          an NMEA stream from a TCP server (a multiplexer, a phone app,
//                            "tcp://localhost:10110")
//   udp://[ADDR]:PORT        NMEA datagrams sent to this machine's PORT (ADDR, when given,
//                            is the local address to listen on, or a multicast group to join:
//                            "udp://:10110", "udp://239.192.0.1:10110")
//   gpsd://HOST[:PORT]       gpsd's JSON reports (port 2947 unless given)
//   file://PATH, PATH, -     an NMEA log (or standard input), sent at the pace of its time
//                            fields; "?rate=R" R times faster, "?rate=max" as fast as the
//                            loop takes it
// HOST is a name, an IPv4 address or an IPv6 address in brackets ("[::1]"). An empty
// text is the serial port.

#include <optional>
#include <string>
#include <string_view>

namespace morvek::detail {

enum class Source_Kind { Tcp, Udp, Gpsd, File, Standard_Input };

struct Source_Address {
  Source_Kind kind = Source_Kind::Tcp;
  std::string host;  // Tcp, Gpsd: the server; Udp: the local address or group ("" any)
  int port = 0;      // 1 to 65535
  std::string path;  // File
  double rate = 1;   // File, Standard_Input: times the log's pace; 0 as fast as possible
};

inline constexpr int Gpsd_Default_Port = 2947;

// The address a Source text names; nullopt for text that names none (an unknown scheme,
// a missing or malformed port, a bad rate).
std::optional<Source_Address> Parse_Source_Address(std::string_view text);

}  // namespace morvek::detail
