// Epochs: the sentences of one time of day gathered into one fix, handed out once, as soon
// as the receiver's cycle is known to be over.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/date_text.hpp"
#include "morvek/nmea.hpp"
#include "support/nmea_sentences.hpp"

namespace morvek::test {
namespace {

// Feeds sentences and records, for each epoch, the index of the sentence that completed it.
struct Feeder {
  Nmea_Epochs epochs;
  std::vector<Nmea_Epochs::Epoch> got;
  std::vector<int> completed_at;
  int fed = 0;

  void Feed(const std::string& sentence) {
    Nmea_Update u;
    ASSERT_NE(Decode_Nmea_Sentence(sentence, u), Nmea_Kind::None) << sentence;
    for (int i = 0, n = epochs.Add(u); i < n; ++i) {
      got.push_back(epochs.Completed(i));
      completed_at.push_back(fed);
    }
    ++fed;
  }
  void Finish() {
    if (epochs.Finish()) {
      got.push_back(epochs.Completed(0));
      completed_at.push_back(fed);
    }
  }
};

double Serial(int y, int mo, int d, int h, int mi, int s, int ms = 0) {
  return detail::Day_Number(y, mo, d) + (((h * 60 + mi) * 60 + s) * 1000 + ms) / 86400000.0;
}

std::string Hms(int second) {
  char text[16];
  std::snprintf(text, sizeof text, "1200%02d.00", second);
  return text;
}

// One second of a u-blox-like receiver: RMC, GGA, GSA, then two GSV messages.
std::vector<std::string> Cycle(int second) {
  const std::string t = Hms(second);
  return {With_Checksum("GPRMC," + t + ",A,4807.038,N,01131.000,E,0.5,45.0,230394,,,A"),
          With_Checksum("GPGGA," + t + ",4807.038,N,01131.000,E,1,05,1.1,545.4,M,46.9,M,,"),
          With_Checksum("GPGSA,A,3,04,05,09,12,24,,,,,,,,2.5,1.1,2.1"),
          With_Checksum("GPGSV,2,1,06,04,45,100,40,05,30,200,38,09,10,300,30,12,60,050,44"),
          With_Checksum("GPGSV,2,2,06,24,20,150,35,30,05,250,")};
}

TEST(Nmea_Epochs, ACycleOfSentencesIsOneFixWithEverythingItSaid) {
  Feeder f;
  for (int second = 0; second < 4; ++second)
    for (const std::string& s : Cycle(second)) f.Feed(s);
  f.Finish();
  ASSERT_EQ(f.got.size(), 4u) << "one fix per epoch";
  // The first two cycles end when the next time of day begins; from then on the receiver's
  // last sentence (the last GSV message) ends its cycle at once.
  EXPECT_EQ(f.completed_at, (std::vector<int>{5, 10, 14, 19}));
  EXPECT_EQ(f.epochs.Cycle_End(), Nmea_Kind::GSV);
  for (int second = 0; second < 4; ++second) {
    const Nmea_Epochs::Epoch& e = f.got[static_cast<std::size_t>(second)];
    SCOPED_TRACE(second);
    EXPECT_TRUE(e.Positioned());
    EXPECT_EQ(*e.fix.gmt, Serial(1994, 3, 23, 12, 0, second));
    EXPECT_EQ(e.fix.speed, 0.5f);
    EXPECT_EQ(e.fix.extras.altitude, 545.4);
    EXPECT_EQ(e.fix.extras.satellites_used, 5);
    EXPECT_EQ(e.fix.extras.satellites_in_view, 6);
    EXPECT_EQ(e.fix.extras.mode, 3);
    EXPECT_EQ(e.fix.extras.pdop, 2.5);
    EXPECT_EQ(e.fix.extras.hdop, 1.1);
  }
  // The sky: six satellites, the five of the GSA marked used.
  ASSERT_EQ(f.epochs.Satellite_Count(), 6u);
  EXPECT_EQ(f.epochs.Satellite(0).id, 4);
  EXPECT_TRUE(f.epochs.Satellite(0).used);
  EXPECT_EQ(f.epochs.Satellite(5).id, 30);
  EXPECT_FALSE(f.epochs.Satellite(5).used);
  EXPECT_EQ(f.epochs.Satellite(5).snr, std::nullopt);
}

TEST(Nmea_Epochs, AReceiverOfGgaAloneGivesFixesDatedByTheFallback) {
  Feeder f;
  f.epochs.Set_Fallback_Date(2024, 5, 18);
  for (int second = 0; second < 3; ++second)
    f.Feed(With_Checksum("GPGGA," + Hms(second) + ",4807.038,N,01131.000,E,1,08,0.9,545.4,M,,M,,"));
  f.Finish();
  ASSERT_EQ(f.got.size(), 3u);
  for (int second = 0; second < 3; ++second) {
    EXPECT_TRUE(f.got[second].Positioned());
    EXPECT_EQ(*f.got[second].fix.gmt, Serial(2024, 5, 18, 12, 0, second));
  }
  // Learnt after two cycles: from the third on, a GGA ends its epoch at once.
  EXPECT_EQ(f.completed_at[2], 2);

  // A GLL-only receiver without a fallback date: fixes without a date serial.
  Feeder g;
  g.Feed(With_Checksum("GPGLL,4916.45,N,12311.12,W,225444,A"));
  g.Feed(With_Checksum("GPGLL,4916.45,N,12311.12,W,225445,A"));
  ASSERT_EQ(g.got.size(), 1u);
  EXPECT_TRUE(g.got[0].Positioned());
  EXPECT_FALSE(g.got[0].fix.gmt);
  EXPECT_EQ(g.got[0].time_ms, 82484000);
}

TEST(Nmea_Epochs, TenFixesASecondKeepTheirMilliseconds) {
  Feeder f;
  for (int tenth = 0; tenth < 10; ++tenth) {
    const std::string t = "120000." + std::to_string(tenth) + "0";
    f.Feed(With_Checksum("GNRMC," + t + ",A,4807.038,N,01131.000,E,12.5,90.0,230394,,,A"));
    f.Feed(With_Checksum("GNGGA," + t + ",4807.038,N,01131.000,E,1,12,0.6,545.4,M,46.9,M,,"));
  }
  f.Finish();
  ASSERT_EQ(f.got.size(), 10u);
  for (int tenth = 0; tenth < 10; ++tenth)
    EXPECT_EQ(*f.got[tenth].fix.gmt, Serial(1994, 3, 23, 12, 0, 0, tenth * 100)) << tenth;
}

TEST(Nmea_Epochs, TheDateIsCarriedAndMovesOnAtMidnight) {
  // A date once a minute (ZDA), fixes every second (GGA); across midnight the carried
  // date moves on by itself.
  Feeder f;
  f.Feed(With_Checksum("GPZDA,235958.00,31,12,1999,00,00"));
  for (const char* t : {"235958.00", "235959.00", "000000.00", "000001.00"})
    f.Feed(With_Checksum(std::string("GPGGA,") + t + ",4807.038,N,01131.000,E,1,08,0.9,5,M,,M,,"));
  f.Finish();
  ASSERT_EQ(f.got.size(), 4u);
  EXPECT_EQ(*f.got[0].fix.gmt, Serial(1999, 12, 31, 23, 59, 58));
  EXPECT_EQ(*f.got[1].fix.gmt, Serial(1999, 12, 31, 23, 59, 59));
  EXPECT_EQ(*f.got[2].fix.gmt, Serial(2000, 1, 1, 0, 0, 0));
  EXPECT_EQ(*f.got[3].fix.gmt, Serial(2000, 1, 1, 0, 0, 1));

  // A time that steps back a little (a receiver's glitch) does not move the date back a
  // day too far, and a stated date is taken as stated, however far it jumps.
  Feeder g;
  g.Feed(With_Checksum("GPRMC,000001,A,4807.038,N,01131.000,E,0,0,010100,,"));
  g.Feed(With_Checksum("GPGGA,235959,4807.038,N,01131.000,E,1,08,0.9,5,M,,M,,"));
  g.Feed(With_Checksum("GPRMC,120000,A,4807.038,N,01131.000,E,0,0,150624,,"));
  g.Finish();
  ASSERT_EQ(g.got.size(), 3u);
  EXPECT_EQ(*g.got[1].fix.gmt, Serial(1999, 12, 31, 23, 59, 59));
  EXPECT_EQ(*g.got[2].fix.gmt, Serial(2024, 6, 15, 12, 0, 0));
}

TEST(Nmea_Epochs, LateSentencesAndReceiversWithoutAFix) {
  // A receiver whose cycle seemed to end with GGA sends a GST of the same second later:
  // the epoch is not handed out twice, and the cycle is learnt anew.
  Feeder f;
  for (int second = 0; second < 3; ++second) {
    f.Feed(With_Checksum("GPRMC," + Hms(second) + ",A,4807.038,N,01131.000,E,0,0,230394,,"));
    f.Feed(With_Checksum("GPGGA," + Hms(second) + ",4807.038,N,01131.000,E,1,08,0.9,5,M,,M,,"));
  }
  ASSERT_EQ(f.epochs.Cycle_End(), Nmea_Kind::GGA);
  const std::size_t before = f.got.size();
  f.Feed(With_Checksum("GPGST," + Hms(2) + ",0.006,0.023,0.020,273.6,0.023,0.020,0.031"));
  EXPECT_EQ(f.got.size(), before);
  EXPECT_EQ(f.epochs.Cycle_End(), Nmea_Kind::None);
  f.Finish();
  for (std::size_t i = 1; i < f.got.size(); ++i) EXPECT_NE(f.got[i].time_ms, f.got[i - 1].time_ms);

  // No fix: an epoch that says so, with its time.
  Feeder g;
  g.Feed(With_Checksum("GPRMC,120000,V,,,,,,,230394,,,N"));
  g.Feed(With_Checksum("GPGGA,120000,,,,,0,00,99.9,,,,,,"));
  g.Finish();
  ASSERT_EQ(g.got.size(), 1u);
  EXPECT_FALSE(g.got[0].Positioned());
  EXPECT_EQ(g.got[0].fix.locked, false);
  EXPECT_EQ(*g.got[0].fix.gmt, Serial(1994, 3, 23, 12, 0, 0));
}

}  // namespace
}  // namespace morvek::test
