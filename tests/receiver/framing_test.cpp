// Framing the received text into sentences: chunks, line ends, noise, lines without "$",
// and the bound on the receive buffer.

#include <gtest/gtest.h>

#include <random>

#include "receiver/receiver_fixture.hpp"

namespace morvek::test {
namespace {

const std::string Fix = std::string(Simulator) + "\r\n";
// Status V where a fix has A: this line raises Unlocked, so the event order shows which of two
// lines was decoded first.
const char* V_Line = "$GPRMC,123456,V,3544.032,N,07844.867,W,012.3,180.0,010101,009.0,W*7B\r\n";

using Framing = Receiver_Fixture;

TEST_F(Framing, ASentenceInSeveralChunksIsDecodedOnceAtItsLineEnd) {
  window_->Receive_Text(Fix.substr(0, 10));
  // Characters 10 to 39. With the ten before them 40 characters have arrived but no line end, so
  // nothing may be decoded yet.
  window_->Receive_Text(Fix.substr(10, 30));
  EXPECT_TRUE(events_.empty());
  window_->Receive_Text(Fix.substr(40, Fix.size() - 41));  // all but the LF: CR waits too
  EXPECT_TRUE(events_.empty());
  window_->Receive_Text("\n");
  EXPECT_EQ(events_, std::vector<std::string>{"NewReading"});
  EXPECT_EQ(Label("LastSentence"), Simulator);
  EXPECT_EQ(window_->Input_Buffer(), "");
}

TEST_F(Framing, EveryCompleteLineOfOneArrivalIsDecodedAtOnceInOrder) {
  // Two complete lines and the start of a third in one call: both events must be there when it
  // returns, and the label shows the later sentence.
  window_->Receive_Text(V_Line + Fix + "$GPRMC,1");
  EXPECT_EQ(events_, (std::vector<std::string>{"Unlocked", "NewReading"}));
  EXPECT_EQ(Label("LastSentence"), Simulator);
  EXPECT_EQ(window_->Input_Buffer(), "$GPRMC,1");  // the partial line waits
}

TEST_F(Framing, TextArrivingWhileAHandlerRunsIsFramedAfterTheCurrentLineInOrder) {
  // A host handler that runs the message loop can bring a nested notification.
  bool nested = false;
  window_->Set_Events({[&](const std::shared_ptr<GPS_Reading>&) {
                         events_.push_back("NewReading");
                         // Only the first reading feeds more text; without this flag the second
                         // fix would add another V line and the expected list would not hold.
                         if (!nested) {
                           nested = true;
                           // This nested call only queues its text and returns. Decoding V_Line
                           // here would put "Unlocked" before "handler done", and it must also
                           // wait behind the second fix already in the buffer.
                           window_->Receive_Text(V_Line);
                           events_.push_back("handler done");
                         }
                       },
                       [&] { events_.push_back("Unlocked"); },
                       {}});
  window_->Receive_Text(Fix + Fix);
  EXPECT_EQ(events_,
            (std::vector<std::string>{"NewReading", "handler done", "NewReading", "Unlocked"}));
  EXPECT_EQ(window_->Input_Buffer(), "");
}

TEST_F(Framing, LineEndsMayBeLfCrLfOrCrCrLf) {
  for (const char* end : {"\n", "\r\n", "\r\r\n"}) {
    // The passes share one window, so the log is emptied to count exactly one event for each line
    // end.
    events_.clear();
    window_->Receive_Text(std::string(Simulator) + end);
    EXPECT_EQ(events_, std::vector<std::string>{"NewReading"}) << "line end of " << strlen(end);
    EXPECT_EQ(Label("LastSentence"), Simulator);
  }
}

TEST_F(Framing, NoiseBeforeTheDollarIsDroppedAndTheRestDecoded) {
  // The escape ends at \x01 because g is not a hex digit, so the noise holds one control character
  // followed by plain letters.
  window_->Receive_Text("r\x01garbage" + Fix);
  EXPECT_EQ(events_, std::vector<std::string>{"NewReading"});
  EXPECT_EQ(Label("LastSentence"), Simulator);
}

TEST_F(Framing, ALineWithoutDollarLeavesNoTraceAndIsNotData) {
  double loaded_at = window_->Last_Data_Time();
  // Moves the clock off the load time, so that a line wrongly counted as data would change
  // Last_Data_Time.
  clock_.Advance(10);
  window_->Receive_Text("GPRMC,123456,A,3544.032,N\r\n\r\n\n");
  EXPECT_EQ(window_->Last_Data_Time(), loaded_at);
  EXPECT_EQ(Label("LastSentence"), "No Data");
  EXPECT_TRUE(events_.empty());
}

TEST_F(Framing, TypedTextInTheSentenceBoxIsReplacedByTheNextSentence) {
  window_->Find_Control("LastSentence")->Set_Text("typed by the user");
  window_->Receive_Text(Fix);
  EXPECT_EQ(Label("LastSentence"), Simulator);
  EXPECT_EQ(events_, std::vector<std::string>{"NewReading"});
}

TEST_F(Framing, AFloodWithoutLineEndsStaysBoundedAndTheNextSentenceStillDecodes) {
  std::string noise(10000, 'x');
  for (int i = 0; i < 100; ++i) {
    // One million characters in total without a line end, with the bound checked after each 10000.
    window_->Receive_Text(noise);
    ASSERT_LE(window_->Input_Buffer().size(), detail::Input_Buffer_Limit);
  }
  window_->Receive_Text(Fix);
  EXPECT_EQ(events_, std::vector<std::string>{"NewReading"});
  EXPECT_EQ(window_->Input_Buffer(), "");
}

TEST_F(Framing, BinaryDataWithNulBytesNeverCrashesNorDecodesAFix) {
  // A fixed seed repeats the same bytes on each run with the same standard library, so a failure
  // can be reproduced.
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int chunk = 0; chunk < 200; ++chunk) {
    // Built with an explicit length, so NUL bytes count as data and do not end the string.
    std::string data(4000, '\0');
    for (char& c : data) c = static_cast<char>(byte(random));
    window_->Receive_Text(data);
    ASSERT_LE(window_->Input_Buffer().size(), detail::Input_Buffer_Limit);
  }
  EXPECT_EQ(Reading().Latitude(), 0.0f);
  // Other events are allowed here; only a reading made from noise would be wrong. For the same
  // reason the check after the last sentence looks at the final event alone.
  for (const std::string& e : events_) EXPECT_NE(e, "NewReading");
  // A sentence after the noise is framed cleanly once a line end has passed.
  window_->Receive_Text("\n" + Fix);
  EXPECT_EQ(events_.back(), "NewReading");
}

}  // namespace
}  // namespace morvek::test
