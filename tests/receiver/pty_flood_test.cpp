// 100 MB of noise through a real pseudo-terminal into a GPS object: the receiving
// process's memory stays bounded, and a good sentence after each mebibyte of noise
// still decodes.
// The receiver runs in a child process, so that its peak memory is its own; the figures
// go to MORVEK_BINARY_DIR/reliability/pty_flood.tsv for the reliability report.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "morvek/gps.hpp"
#include "morvek/message_loop.hpp"
#include "morvek/serial_ports.hpp"
#include "receiver/receiver_fixture.hpp"
#include "support/pty_pair.hpp"

namespace morvek::test {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kNoise_Bytes = 100u << 20;
constexpr const char* kGood_Sentence = "$GPRMC,010203,A,1230.000,N,04515.000,W,1.5,90.0,010101,,";
// The receive buffer holds 4 KiB; everything else a line costs is freed when it is done.
constexpr long kMax_Growth_KiB = 16 * 1024;

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM").
long Status_KiB(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field + ":", 0) == 0)
      return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
  return -1;
}

// The sanitizers keep freed memory in quarantine (up to 256 MiB) and add their own
// shadow: only a plain build measures the receiver's memory.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kMeasures_Memory = false;
#else
constexpr bool kMeasures_Memory = true;
#endif

// A good fix follows every mebibyte of noise, so that a lost byte shows as a lost fix.
constexpr int kFixes = static_cast<int>(kNoise_Bytes >> 20);

struct Flood_Figures {
  long start_kib = -1, peak_kib = -1;
  int decoded = 0;
};

// The receiving side: a GPS on the pseudo-terminal's slave, run until the good fix
// arrives. Reports its resident memory before the flood and its peak during it.
Flood_Figures Receive(const std::string& slave_path, int ready_fd) {
  Flood_Figures figures;
  auto expected = GPS_Reading::Create();
  expected->Load_from_NMEA(kGood_Sentence);
  Serial_Ports::Assign(2, slave_path);
  auto gps = GPS::Create();
  gps->Connect({.new_reading =
                    [&](const std::shared_ptr<GPS_Reading>& p) {
                      Variant other{Object_Ref(expected)};
                      if (p->Equals(other)) ++figures.decoded;
                    },
                .unlocked = {},
                .no_data = {}});
  gps->Set_CommPort(2);
  gps->Enable();
  std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
  figures.start_kib = Status_KiB("VmRSS");
  const char go = 1;
  if (::write(ready_fd, &go, 1) != 1) return figures;
  Message_Loop::Current().Run_Until([&] { return figures.decoded == kFixes; }, 600s);
  figures.peak_kib = Status_KiB("VmHWM");
  return figures;
}

TEST(Pty_Flood, HundredMegabytesOfNoiseLeaveMemoryBoundedAndTheNextFixDecodes) {
  Pty_Pair pty;
  ASSERT_TRUE(pty.Ok());
  int ready[2], report[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(report), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    pty.Close_Master();
    const Flood_Figures figures = Receive(pty.Slave_Path(), ready[1]);
    const bool written = ::write(report[1], &figures, sizeof figures) == sizeof figures;
    ::_exit(written ? 0 : 1);
  }
  ASSERT_GT(child, 0);
  char go = 0;
  ASSERT_EQ(::read(ready[0], &go, 1), 1);

  // Noise of every byte value (line ends, "$" and control characters included).
  const auto start = std::chrono::steady_clock::now();
  std::mt19937_64 random(20010101);
  std::string block(1 << 16, '\0');
  for (std::size_t sent = 0; sent < kNoise_Bytes; sent += block.size()) {
    for (std::size_t i = 0; i < block.size(); i += 8) {
      const std::uint64_t bits = random();
      for (std::size_t k = 0; k < 8; ++k) block[i + k] = static_cast<char>(bits >> (8 * k));
    }
    ASSERT_TRUE(pty.Write(block));
    if ((sent + block.size()) % (1u << 20) == 0) {
      ASSERT_TRUE(pty.Write(std::string("\r\n") + kGood_Sentence + "\r\n"));
    }
  }
  Flood_Figures figures;
  ASSERT_EQ(::read(report[0], &figures, sizeof figures), static_cast<ssize_t>(sizeof figures));
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  EXPECT_EQ(figures.decoded, kFixes);
  ASSERT_GE(figures.start_kib, 0);
  ASSERT_GE(figures.peak_kib, figures.start_kib);
  const long growth = figures.peak_kib - figures.start_kib;
  if (kMeasures_Memory) {
    EXPECT_LT(growth, kMax_Growth_KiB);
  }

  const std::filesystem::path dir = std::filesystem::path(MORVEK_BINARY_DIR) / "reliability";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "pty_flood.tsv")
      << "bytes\tseconds\tstart_kib\tpeak_kib\tgrowth_kib\n"
      << kNoise_Bytes << '\t' << seconds << '\t' << figures.start_kib << '\t' << figures.peak_kib
      << '\t' << growth << '\n';
  for (int fd : {ready[0], ready[1], report[0], report[1]}) ::close(fd);
}

}  // namespace
}  // namespace morvek::test
