// The GPS class: its position properties, Mode, Current_Reading, the event relay to C++
// handlers and by-name sinks, and the end of its window on release.

#include "morvek/gps.hpp"

#include <gtest/gtest.h>

#include "common/names.hpp"
#include "common/text_forms.hpp"
#include "morvek/error.hpp"
#include "morvek/message_loop.hpp"
#include "receiver/receiver_window.hpp"
#include "support/nmea_sentences.hpp"

namespace morvek {
namespace {

// Runs a GPS object on a hand-driven clock. gps_ is made with the fixture, before SetUp installs
// the clock, and its window loads only when a test first needs it.
class GPS_Test : public ::testing::Test {
 protected:
  void SetUp() override { Message_Loop::Use_Clock(&clock_); }
  // The object goes first, while the manual clock is still in use. The loop must then drop its
  // pointer to clock_, which dies with the fixture.
  void TearDown() override {
    gps_.reset();
    Message_Loop::Use_Clock(nullptr);
  }
  // Asking for the window does not load it. The returned pointer shares ownership, so a test that
  // keeps it also keeps the window alive after gps_ is reset.
  std::shared_ptr<detail::Receiver_Window> Window() {
    return Receiver_Window_Of(Object_Ref(gps_)).As<detail::Receiver_Window>();
  }
  std::string Label(const char* name) { return Window()->Find_Control(name)->Text(); }
  // Records the events of gps_ in order.
  void Record() {
    gps_->Connect({[this](const std::shared_ptr<GPS_Reading>& p) {
                     // Stores the pointer and not a copy, so an entry shows the reading's present
                     // values and not those at the time of the event.
                     log_.push_back("NewReading");
                     positions_.push_back(p);
                   },
                   [this] { log_.push_back("Unlocked"); }, [this] { log_.push_back("NoData"); }});
  }

  Manual_Clock clock_;
  std::shared_ptr<GPS> gps_ = GPS::Create();
  std::vector<std::string> log_;
  std::vector<std::shared_ptr<GPS_Reading>> positions_;
};

// Reading the properties or taking Current_Reading must not load the window. Unloaded, it reports
// nothing through 600 s of silence, where a loaded one raises NoData within 75 s. Hide_GUI does
// load it.
TEST_F(GPS_Test, ANewObjectReadsAsANewReadingAndStaysQuietUntilLoaded) {
  Record();
  EXPECT_EQ(gps_->Latitude(), 0.0f);
  EXPECT_EQ(gps_->Longitude(), 0.0f);
  EXPECT_EQ(gps_->Speed(), 0.0f);
  EXPECT_EQ(gps_->Direction(), 0.0f);
  EXPECT_EQ(gps_->GMT(), GPS_Reading::Initial_GMT);
  EXPECT_FALSE(gps_->Locked());
  EXPECT_EQ(gps_->Mode(), GPS_MODE_NORMAL);
  gps_->Current_Reading();
  EXPECT_FALSE(Window()->Loaded());
  clock_.Advance(600);
  EXPECT_TRUE(log_.empty());
  gps_->Hide_GUI();
  EXPECT_TRUE(Window()->Loaded());
}

// 32768 and -32769 lie one step outside the signed 16-bit range, and 1e10 also exceeds 32 bits.
// The value 5, set beforehand and not a named mode constant, shows that a refused write leaves the
// old mode.
TEST_F(GPS_Test, ModeOutsideSixteenBitsOverflowsAndChangesNothing) {
  Object_Ref gps(gps_);
  gps.Put("Mode", Variant(std::int32_t{5}));
  EXPECT_EQ(gps.Get("Mode").To_Long(), 5);
  for (Variant bad : {Variant(std::int32_t{32768}), Variant(std::int32_t{-32769}), Variant(1e10)}) {
    try {
      gps.Put("Mode", bad);
      ADD_FAILURE() << "no overflow";
    } catch (const Error& e) {
      EXPECT_EQ(e.Number(), error_number::Overflow);
    }
    EXPECT_EQ(gps_->Mode(), 5);
  }
  EXPECT_THROW(gps_->Set_Mode(40000), Error);
  EXPECT_EQ(gps_->Mode(), 5);
}

TEST_F(GPS_Test, ModeWrittenBeforeTheLoadIsLostAndAfterItKept) {
  Record();
  gps_->Set_Mode(GPS_MODE_SIMULATOR);
  gps_->Enable();  // loads: the mode goes back to normal
  EXPECT_EQ(gps_->Mode(), GPS_MODE_NORMAL);
  clock_.Advance(45);
  // Still in normal mode, and 45 s of silence is too short for NoData.
  EXPECT_TRUE(log_.empty());
  gps_->Set_Mode(GPS_MODE_SIMULATOR);
  clock_.Advance(45);
  // Exactly three readings in 45 s, and no NoData although 90 s have passed since the load.
  EXPECT_EQ(log_, std::vector<std::string>(3, "NewReading"));
  EXPECT_EQ(gps_->Speed(), 12.3f);
  EXPECT_EQ(gps_->GMT(), test::Simulator_GMT);
}

// The event hands out the one live reading, which each new fix overwrites; Current_Reading makes a
// separate object on each call.
TEST_F(GPS_Test, PositionIsTheLiveReadingAndCurrentReadingACopy) {
  Record();
  gps_->Show_GUI();
  std::shared_ptr<detail::Receiver_Window> window = Window();
  window->Parse_Sentence("$GPRMC,000001,A,1000.000,N,02000.000,E,1,2,010101,,");
  window->Parse_Sentence("$GPRMC,000002,A,3000.000,S,04000.000,W,3,4,010101,,");
  ASSERT_EQ(positions_.size(), 2u);
  // Compares pointers: the second sentence changed the object that the first event delivered.
  EXPECT_EQ(positions_[0], positions_[1]);
  // 3000.000,S is 30 degrees and 0 minutes south, hence -30.
  EXPECT_EQ(positions_[1]->Latitude(), -30.0f);

  Object_Ref a = gps_->Current_Reading(), b = gps_->Current_Reading();
  // The references differ because the objects do; Equals below compares their contents.
  EXPECT_NE(a, b);
  Variant other(b);
  EXPECT_TRUE(a.As<GPS_Reading>()->Equals(other));
  EXPECT_EQ(a.As<GPS_Reading>()->Id(), -1);
  // Changing one copy must reach neither the other copy nor the live reading.
  a.Put("Latitude", Variant(1.5f));
  EXPECT_EQ(b.Get("Latitude").To_Single(), -30.0f);
  EXPECT_EQ(gps_->Latitude(), -30.0f);
  // The host's change to the live reading is what the GPS properties return.
  positions_[1]->Set_Speed(99);
  EXPECT_EQ(gps_->Speed(), 99.0f);
}

// The handler reads back through the object and its label, so both must be updated before the
// event is raised. 1030.000,N is 10 degrees plus 30/60, or 10.5, and the label has a space where a
// minus sign would stand.
TEST_F(GPS_Test, InsideNewReadingTheFixIsAlreadyStoredAndShown) {
  float latitude_seen = 0;
  std::string label_seen;
  gps_->Connect({[&](const std::shared_ptr<GPS_Reading>&) {
                   latitude_seen = gps_->Latitude();
                   label_seen = Label("txtLatitude");
                 },
                 {},
                 {}});
  gps_->Enable();
  Window()->Parse_Sentence("$GPRMC,000001,A,1030.000,N,02000.000,E,1,2,010101,,");
  EXPECT_EQ(latitude_seen, 10.5f);
  EXPECT_EQ(label_seen, " 10.5000");
}

// All three handlers record the same label, so the order of the texts shows which state was
// displayed at each event: "--" after 75 s of silence, "No" for the GGA without a fix, "Yes" for
// the valid RMC.
TEST_F(GPS_Test, StatusChangesShowOnTheLabelsBeforeEachEvent) {
  std::vector<std::string> locked_at_event;
  gps_->Connect({[&](auto&) { locked_at_event.push_back(Label("text_Locked")); },
                 [&] { locked_at_event.push_back(Label("text_Locked")); },
                 [&] { locked_at_event.push_back(Label("text_Locked")); }});
  gps_->Enable();
  clock_.Advance(75);
  Window()->Parse_Sentence("$GPGGA,1");
  Window()->Parse_Sentence("$GPRMC,000001,A,1030.000,N,02000.000,E,1,2,010101,,");
  EXPECT_EQ(locked_at_event, (std::vector<std::string>{"--", "No", "Yes"}));
}

// A host object that receives the events by member name.
class Sink : public Object {
 public:
  // Matches names without regard to case. An unknown member raises Member_Not_Found, which is how
  // a sink tells the relay that it lacks an event.
  Variant Invoke(std::string_view member, Invoke_Kind, Args& args) override {
    if (detail::Equal_Ignoring_Case(member, "NewReading")) {
      calls.push_back("NewReading:" +
                      detail::Format_Fixed(args.at(0).To_Object().Get("Latitude").To_Double(), 1));
    } else if (detail::Equal_Ignoring_Case(member, "Unlocked")) {
      calls.push_back("Unlocked");
    } else if (with_no_data && detail::Equal_Ignoring_Case(member, "NoData")) {
      calls.push_back("NoData");
    } else {
      Raise(error_number::Member_Not_Found);
    }
    return {};
  }
  // When false, NoData is answered as an unknown member.
  bool with_no_data = true;
  std::vector<std::string> calls;
};

// Both sinks get the fix and the loss of lock. After 75 s only the full one records NoData, and
// the other's refusal must not stop the relay. The last Unlocked comes after the disconnection, so
// it reaches the full sink alone.
TEST_F(GPS_Test, SinksGetTheEventsByNameAndMayLackSomeOfThem) {
  auto full = std::make_shared<Sink>();
  auto partial = std::make_shared<Sink>();
  partial->with_no_data = false;
  Object_Ref gps = Create_Object("Morvek.GPS");
  Connect_Events(gps, Object_Ref(full));
  GPS::Connection_Id id = Connect_Events(gps, Object_Ref(partial));
  gps.Call("Enable");
  auto window = Receiver_Window_Of(gps).As<detail::Receiver_Window>();
  window->Parse_Sentence("$GPRMC,000001,A,1030.000,N,02000.000,E,1,2,010101,,");
  window->Parse_Sentence("$GPRMC,000001,V,,,,,,,010101,,");
  clock_.Advance(75);
  Disconnect_Events(gps, id);
  window->Parse_Sentence("$GPRMC,000001,V,,,,,,,010101,,");
  EXPECT_EQ(full->calls,
            (std::vector<std::string>{"NewReading:10.5", "Unlocked", "NoData", "Unlocked"}));
  EXPECT_EQ(partial->calls, (std::vector<std::string>{"NewReading:10.5", "Unlocked"}));
  // A Sink raises no events itself, so it cannot be the source of a connection.
  EXPECT_THROW(Connect_Events(Object_Ref(full), Object_Ref(full)), Error);
}

TEST_F(GPS_Test, ByNameMembersReachTheSameBehaviour) {
  Object_Ref gps(gps_);
  gps.Put("Settings", Variant("9600,N,8,1"));  // loads first, then replaces the default
  EXPECT_EQ(gps.Get("Settings").To_String(), "9600,N,8,1");
  // Refused without an error; the earlier settings stay.
  gps.Put("Settings", Variant("garbage"));
  EXPECT_EQ(gps.Get("Settings").To_String(), "9600,N,8,1");
  gps.Put("CommPort", Variant(std::int16_t{3}));
  gps.Put("CommPort", Variant(std::int16_t{17}));  // refused quietly
  EXPECT_EQ(gps.Get("CommPort").To_Integer(), 3);
  EXPECT_EQ(Label("label_COM_ID"), "COM3:");
  EXPECT_EQ(gps.Get("GMT").Type(), Variant_Type::Date);
  EXPECT_EQ(gps.Get("Locked").Type(), Variant_Type::Boolean);
  EXPECT_EQ(gps.Call("Current_Reading").To_Object().Get("Id").To_Long(), -1);
}

// Loading adds exactly one timer to the loop, and releasing the object must remove it.
TEST_F(GPS_Test, ReleasingTheObjectEndsItsWindowHeartbeatAndEvents) {
  Message_Loop& loop = Message_Loop::Current();
  std::size_t timers = loop.Timer_Count();
  gps_->Show_GUI();
  // A weak pointer, since a shared one would itself keep the window alive and hide a leak.
  std::weak_ptr<detail::Receiver_Window> window = Window();
  EXPECT_EQ(loop.Timer_Count(), timers + 1);
  gps_.reset();
  EXPECT_EQ(loop.Timer_Count(), timers);
  EXPECT_TRUE(window.expired());
}

// The handler drops the test's only reference while the event is still being raised, so the
// object's code must be able to finish after that.
TEST_F(GPS_Test, AHandlerMayReleaseTheLastReferenceToItsGPS) {
  bool called = false;
  gps_->Connect({[&](auto&) {
                   called = true;
                   gps_.reset();
                 },
                 {},
                 {}});
  gps_->Enable();
  gps_->Set_Mode(GPS_MODE_SIMULATOR);
  clock_.Advance(30);
  EXPECT_TRUE(called);
  EXPECT_EQ(gps_, nullptr);
}

}  // namespace
}  // namespace morvek
