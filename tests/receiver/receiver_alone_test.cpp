// The receiver without a window: the port, the framing, the heartbeat and the decoding
// work, and raise their events, with no display to tell.

#include <gtest/gtest.h>

#include <algorithm>

#include "morvek/message_loop.hpp"
#include "receiver/receiver.hpp"
#include "support/nmea_sentences.hpp"

namespace morvek::test {
namespace {

TEST(Receiver_Alone, DecodesRaisesAndReportsSilenceWithoutAWindow) {
  Manual_Clock clock{40000.0};
  Message_Loop::Use_Clock(&clock);
  auto receiver = detail::Receiver::Create();
  std::vector<std::string> events;
  receiver->Set_Events(
      {[&](const std::shared_ptr<GPS_Reading>&) { events.push_back("NewReading"); },
       [&] { events.push_back("Unlocked"); }, [&] { events.push_back("NoData"); }});
  receiver->Ensure_Loaded();
  EXPECT_EQ(receiver->Status(), detail::Receiver_Status::Reading);
  EXPECT_EQ(receiver->Settings(), "4800,N,8,1");
  EXPECT_EQ(receiver->Port_Number(), 1);

  receiver->Receive_Text(
      "$GPRMC,123456,A,3544.032,N,07844.867,W,012.3,180.0,010101,009.0,W*7B\r\n");
  ASSERT_EQ(events, std::vector<std::string>{"NewReading"});
  EXPECT_FLOAT_EQ(receiver->Reading()->Latitude(), 35.7338667f);
  clock.Advance(75);
  EXPECT_EQ(events.back(), "NoData");
  EXPECT_EQ(receiver->Status(), detail::Receiver_Status::No_Data);

  // Rule set 2 alike: two epochs of GGA, the second completed by silence.
  receiver->Set_Sentence_Rules(2);
  for (const char* t : {"120000", "120001"})
    receiver->Parse_Sentence(
        With_Checksum(std::string("GPGGA,") + t + ",4807.038,N,01131.000,E,1,05,1.1,545.4,M,,M,,"));
  clock.Advance(2);
  EXPECT_EQ(std::count(events.begin(), events.end(), "NewReading"), 3);
  EXPECT_EQ(receiver->Reading()->Extras().altitude, 545.4);
  receiver->Close();
  receiver->Parse_Sentence("$GPRMC,123456,A,3544.032,N,07844.867,W,012.3,180.0,010101,009.0,W*7B");
  EXPECT_EQ(std::count(events.begin(), events.end(), "NewReading"), 3) << "no events once closed";
  Message_Loop::Use_Clock(nullptr);
}

}  // namespace
}  // namespace morvek::test
