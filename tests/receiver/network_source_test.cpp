// A GPS reading other sources than its serial port (GPS.Source): a TCP peer, UDP
// datagrams, a log file at its pace, and gpsd (a small server speaking gpsd's published
// JSON protocol, written here). Each delivers the fixes that decoding the log gives; a TCP
// peer that drops is reported as silence and read again when it comes back.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <thread>

#include "morvek/error.hpp"
#include "morvek/gps.hpp"
#include "morvek/message_loop.hpp"
#include "morvek/nmea.hpp"
#include "morvek/time.hpp"
#include "support/loopback.hpp"
#include "support/nmea_sentences.hpp"
#include "support/scratch_dir.hpp"

namespace morvek::test {
namespace {

using namespace std::chrono_literals;

// A walk of `epochs` one-second epochs from 12:00:00 on 18 May 2024, each an RMC, a GGA
// and a GSA sentence, as many receivers send them.
std::vector<std::string> Walk_Epochs(int epochs) {
  std::vector<std::string> lines;
  for (int i = 0; i < epochs; ++i) {
    char time[16], lat[32], lon[32], rmc[160], gga[160], gsa[160];
    std::snprintf(time, sizeof time, "12%02d%02d.00", i / 60, i % 60);
    std::snprintf(lat, sizeof lat, "3546.%04d,N", 8240 + 7 * i);
    std::snprintf(lon, sizeof lon, "07838.%04d,W", 3460 - 5 * i);
    std::snprintf(rmc, sizeof rmc, "GPRMC,%s,A,%s,%s,%.1f,%.1f,180524,,,A", time, lat, lon,
                  2.0 + i % 4, 45.0 + i);
    std::snprintf(gga, sizeof gga, "GPGGA,%s,%s,%s,1,%02d,%.1f,%.1f,M,-33.1,M,,", time, lat, lon,
                  6 + i % 3, 0.9 + 0.1 * (i % 2), 95.0 + i);
    std::snprintf(gsa, sizeof gsa, "GPGSA,A,3,04,05,09,12,,,,,,,,,%.1f,%.1f,1.4", 1.8,
                  0.9 + 0.1 * (i % 2));
    for (const char* body : {rmc, gga, gsa}) lines.push_back(With_Checksum(body) + "\r\n");
  }
  return lines;
}

std::string Joined(const std::vector<std::string>& lines, std::size_t first = 0,
                   std::size_t last = std::string::npos) {
  std::string text;
  for (std::size_t i = first; i < std::min(last, lines.size()); ++i) text += lines[i];
  return text;
}

// The fixes decoding the log gives (the positioned epochs of the complete fix).
std::vector<Fix> Decoded(const std::vector<std::string>& lines) {
  Nmea_Epochs epochs;
  std::vector<Fix> fixes;
  auto take = [&](int completed) {
    for (int i = 0; i < completed; ++i)
      if (epochs.Completed(i).Positioned()) fixes.push_back(epochs.Completed(i).fix);
  };
  for (const std::string& line : lines) {
    Nmea_Update update;
    std::string_view sentence(line);
    while (!sentence.empty() && (sentence.back() == '\n' || sentence.back() == '\r'))
      sentence.remove_suffix(1);
    if (Decode_Nmea_Sentence(sentence, update) != Nmea_Kind::None) take(epochs.Add(update));
  }
  take(epochs.Finish());
  return fixes;
}

// A GPS of the complete fix reading `source`, with the fixes it reported.
struct Source_Gps {
  std::shared_ptr<GPS> gps = GPS::Create();
  std::vector<Fix> fixes;
  std::vector<std::int64_t> arrived_ms;  // the loop's clock at each fix
  int no_data = 0;

  explicit Source_Gps(const std::string& source) {
    gps->Set_Sentence_Rules(2);
    gps->Set_Source(source);
    gps->Connect({.new_reading =
                      [this](const std::shared_ptr<GPS_Reading>& position) {
                        fixes.push_back(position->As_Fix());
                        arrived_ms.push_back(Message_Loop::Current().Now_Ms());
                      },
                  .unlocked = {},
                  .no_data = [this] { ++no_data; }});
    gps->Enable();
  }
  bool Wait_For(std::size_t count, std::chrono::milliseconds timeout = 10s) {
    return Message_Loop::Current().Run_Until([&] { return fixes.size() >= count; }, timeout);
  }
};

// The first line the peer sends (up to 1 s).
std::string Read_Line(int fd) {
  std::string line;
  char c;
  pollfd watched{fd, POLLIN, 0};
  while (::poll(&watched, 1, 1000) > 0 && ::recv(fd, &c, 1, 0) == 1 && c != '\n') line += c;
  return line;
}

void Expect_Same_Fixes(const std::vector<Fix>& got, const std::vector<Fix>& expected) {
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]) << "fix " << i;
}

TEST(Network_Source, ATcpPeerGivesTheFixesOfItsLog) {
  const std::vector<std::string> log = Walk_Epochs(8);
  Tcp_Peer peer([&](int fd, int) {
    Send_All(fd, Joined(log));
    return false;
  });
  Source_Gps receiver("tcp://127.0.0.1:" + std::to_string(peer.Port()));
  const std::vector<Fix> expected = Decoded(log);
  ASSERT_TRUE(receiver.Wait_For(expected.size())) << receiver.fixes.size();
  Expect_Same_Fixes(receiver.fixes, expected);
}

TEST(Network_Source, APeerThatDropsIsSilenceUntilItComesBack) {
  Manual_Clock clock{45430.5};
  Message_Loop::Use_Clock(&clock);
  const std::vector<std::string> log = Walk_Epochs(10);
  std::atomic<int> connections{0};
  // The first connection sends the first half and drops; the next one sends the rest.
  Tcp_Peer peer([&](int fd, int n) {
    ++connections;
    Send_All(fd, n == 0 ? Joined(log, 0, 15) : Joined(log, 15));
    if (n > 0) Read_Line(fd);  // stays until the receiver closes
    return n == 0;
  });
  const std::vector<Fix> expected = Decoded(log);
  {
    Source_Gps receiver("tcp://127.0.0.1:" + std::to_string(peer.Port()));
    ASSERT_TRUE(receiver.Wait_For(4));
    Message_Loop::Current().Run_For(100ms);  // the peer's end of the connection
    EXPECT_TRUE(
        receiver.gps->Window().Get("Button_Disable").To_Object().Get("Visible").To_Boolean())
        << "still enabled while it waits to connect again";
    // A minute and a quarter of silence: the reconnection is tried (after 1 s) and the
    // receiver reports no data, as a silent port does.
    clock.Advance(75);
    EXPECT_EQ(receiver.no_data, 1);
    ASSERT_TRUE(receiver.Wait_For(expected.size() - 1)) << receiver.fixes.size();
    clock.Advance(2);  // the last epoch ends with the silence after it
    ASSERT_EQ(receiver.fixes.size(), expected.size());
    Expect_Same_Fixes(receiver.fixes, expected);
    EXPECT_EQ(connections, 2);
  }
  Message_Loop::Use_Clock(nullptr);
}

TEST(Network_Source, UdpDatagramsGiveTheFixesOfTheirLog) {
  // A free port: bound by the receiver, sent to by the test.
  int probe = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(probe);

  const std::vector<std::string> log = Walk_Epochs(6);
  Source_Gps receiver("udp://127.0.0.1:" + std::to_string(ntohs(address.sin_port)));
  int sender = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  // One epoch a datagram, its last line without a line end: a datagram ends its lines.
  for (std::size_t i = 0; i < log.size(); i += 3) {
    std::string datagram = Joined(log, i, i + 3);
    datagram.resize(datagram.size() - 2);
    ::sendto(sender, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&address),
             sizeof address);
  }
  ::close(sender);
  const std::vector<Fix> expected = Decoded(log);
  ASSERT_TRUE(receiver.Wait_For(expected.size(), 5s)) << receiver.fixes.size();
  Expect_Same_Fixes(receiver.fixes, expected);
}

TEST(Network_Source, ALogFileGoesAtItsPaceOrAtOnce) {
  Manual_Clock clock{45430.5};
  Message_Loop::Use_Clock(&clock);
  const std::vector<std::string> log = Walk_Epochs(12);
  const std::string path = (Scratch_Dir() / "network-walk.nmea").string();
  std::ofstream(path, std::ios::binary) << "# a recorded walk\n" << Joined(log);
  const std::vector<Fix> expected = Decoded(log);
  {
    Source_Gps paced(path);
    for (int second = 0; second < 14; ++second) {
      Message_Loop::Current().Run_For(5ms);
      clock.Advance(1);
    }
    Expect_Same_Fixes(paced.fixes, expected);
    // Each fix came a second after the one before, as the receiver sent them.
    for (std::size_t i = 1; i < paced.arrived_ms.size(); ++i)
      EXPECT_EQ(paced.arrived_ms[i] - paced.arrived_ms[i - 1], 1000) << "fix " << i;
  }
  {
    Source_Gps fast("file://" + path + "?rate=max");
    ASSERT_TRUE(fast.Wait_For(expected.size() - 1, 5s));
    clock.Advance(2);
    Expect_Same_Fixes(fast.fixes, expected);
  }
  Message_Loop::Use_Clock(nullptr);
}

// gpsd's reports of a fix (TPV), its sky (SKY) and its errors (GST), as gpsd writes them:
// the sky before the fix, or after it.
std::string Gpsd_Reports(const Fix& fix, bool sky_first) {
  char tpv[512], sky[512];
  const std::string time = Iso_8601_Text(*fix.gmt, Iso_Precision::Milliseconds);
  std::snprintf(tpv, sizeof tpv,
                "{\"class\":\"TPV\",\"device\":\"/dev/ttyUSB0\",\"mode\":3,\"time\":\"%s\","
                "\"ept\":0.005,\"lat\":%.9f,\"lon\":%.9f,\"altHAE\":%.3f,\"altMSL\":%.3f,"
                "\"geoidSep\":%.3f,\"track\":%.4f,\"speed\":%.3f,\"climb\":0.000,\"eps\":12.3}\r\n",
                time.c_str(), *fix.latitude, *fix.longitude,
                *fix.extras.altitude + *fix.extras.geoid_separation, *fix.extras.altitude,
                *fix.extras.geoid_separation, *fix.direction, *fix.speed * 1852.0 / 3600.0);
  std::snprintf(
      sky, sizeof sky,
      "{\"class\":\"SKY\",\"device\":\"/dev/ttyUSB0\",\"time\":\"%s\",\"hdop\":%.2f,\"pdop\":%.2f,"
      "\"vdop\":1.40,\"nSat\":2,\"uSat\":%d,\"satellites\":[{\"PRN\":4,\"el\":45.0,"
      "\"az\":120.0,\"ss\":40.0,\"used\":true,\"gnssid\":0,\"svid\":4},{\"PRN\":70,"
      "\"el\":10.0,\"az\":300.0,\"ss\":21.0,\"used\":false}]}\r\n",
      time.c_str(), *fix.extras.hdop, *fix.extras.pdop, *fix.extras.satellites_used);
  return (sky_first ? std::string(sky) + tpv : std::string(tpv) + sky) +
         "{\"class\":\"GST\",\"device\":\"/dev/ttyUSB0\",\"time\":\"" + time +
         "\",\"rms\":1.2,\"lat\":1.5,\"lon\":1.25,\"alt\":3.0}\r\n";
}

TEST(Network_Source, GpsdReportsAreCompleteFixes) {
  const std::vector<Fix> expected = Decoded(Walk_Epochs(5));
  for (bool sky_first : {true, false}) {
    SCOPED_TRACE(sky_first ? "SKY before TPV" : "SKY after TPV");
    std::string watch;
    Tcp_Peer gpsd([&](int fd, int) {
      Send_All(fd,
               "{\"class\":\"VERSION\",\"release\":\"3.22\",\"rev\":\"3.22\",\"proto_major\":3,"
               "\"proto_minor\":14}\r\n");
      watch = Read_Line(fd);
      Send_All(fd,
               "{\"class\":\"DEVICES\",\"devices\":[{\"class\":\"DEVICE\",\"path\":\"/dev/"
               "ttyUSB0\",\"driver\":\"NMEA0183\",\"activated\":\"2024-05-18T12:00:00.000Z\"}]}"
               "\r\n{\"class\":\"WATCH\",\"enable\":true,\"json\":true,\"nmea\":false}\r\n"
               "{\"class\":\"TPV\",\"device\":\"/dev/ttyUSB0\",\"mode\":1}\r\n");
      for (const Fix& fix : expected) Send_All(fd, Gpsd_Reports(fix, sky_first));
      Read_Line(fd);
      return false;
    });
    Source_Gps receiver("gpsd://127.0.0.1:" + std::to_string(gpsd.Port()));
    int unlocked = 0;
    receiver.gps->Connect({.new_reading = {}, .unlocked = [&] { ++unlocked; }, .no_data = {}});
    ASSERT_TRUE(receiver.Wait_For(expected.size())) << receiver.fixes.size();
    EXPECT_EQ(watch, "?WATCH={\"enable\":true,\"json\":true}");
    EXPECT_EQ(unlocked, 1) << "the TPV of mode 1: no fix";
    for (std::size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE("fix " + std::to_string(i));
      const Fix& got = receiver.fixes[i];
      const Fix& want = expected[i];
      EXPECT_NEAR(*got.gmt, *want.gmt, 0.5 / 86400000);
      EXPECT_NEAR(*got.latitude, *want.latitude, 1e-9);
      EXPECT_NEAR(*got.longitude, *want.longitude, 1e-9);
      EXPECT_NEAR(*got.speed, *want.speed, 1e-3);
      EXPECT_NEAR(*got.direction, *want.direction, 1e-3);
      EXPECT_NEAR(*got.extras.altitude, *want.extras.altitude, 1e-3);
      EXPECT_NEAR(*got.extras.geoid_separation, *want.extras.geoid_separation, 1e-3);
      EXPECT_EQ(got.extras.mode, std::optional<std::int16_t>(3));
      EXPECT_EQ(got.extras.hdop, want.extras.hdop);
      EXPECT_EQ(got.extras.pdop, want.extras.pdop);
      EXPECT_EQ(got.extras.satellites_used, want.extras.satellites_used);
      EXPECT_EQ(got.extras.satellites_in_view, std::optional<std::int16_t>(2));
      EXPECT_EQ(got.extras.error_latitude, std::optional<double>(1.5));
      EXPECT_EQ(got.extras.error_altitude, std::optional<double>(3.0));
    }
    const std::vector<Nmea_Satellite> sky = receiver.gps->Satellites();
    ASSERT_EQ(sky.size(), 2u);
    EXPECT_EQ(sky[0].system, Gnss_System::GPS);
    EXPECT_EQ(sky[0].id, 4);
    EXPECT_TRUE(sky[0].used);
    EXPECT_EQ(sky[1].system, Gnss_System::GLONASS) << "PRN 70 is GLONASS slot 6";
    EXPECT_EQ(sky[1].id, 6);
  }
}

TEST(Network_Source, SourceTextsAndTheSerialPortByDefault) {
  auto gps = GPS::Create();
  Object_Ref by_name(gps);
  EXPECT_EQ(by_name.Get("Source").To_String(), "");
  for (const char* good :
       {"tcp://localhost:10110", "tcp://[::1]:10110", "udp://:10110", "udp://239.192.0.1:10110",
        "gpsd://localhost", "gpsd://10.0.0.2:2948", "/var/log/walk.nmea", "file:///tmp/a?rate=4",
        "walk.nmea?rate=max", "-", ""}) {
    by_name.Put("Source", Variant(std::string(good)));
    EXPECT_EQ(gps->Source(), good);
  }
  gps->Set_Source("tcp://localhost:10110");
  for (const char* bad : {"tcp://localhost", "tcp://:10110", "tcp://host:0", "tcp://host:65536",
                          "tcp://::1:10110", "udp://host", "http://host:80", "ftp://x",
                          "walk.nmea?rate=0", "walk.nmea?rate=fast", "gpsd://"}) {
    SCOPED_TRACE(bad);
    try {
      by_name.Put("Source", Variant(std::string(bad)));
      ADD_FAILURE() << "accepted";
    } catch (const Error& e) {
      EXPECT_EQ(e.Number(), error_number::Invalid_Procedure_Call);
    }
    EXPECT_EQ(gps->Source(), "tcp://localhost:10110");
  }
}

}  // namespace
}  // namespace morvek::test
