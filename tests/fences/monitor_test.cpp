// The geofence monitor on tracks that straddle, graze, pass through and re-enter regions,
// a drifting receiver, dwell, and the by-name form.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "morvek/collection.hpp"
#include "morvek/geofence_monitor.hpp"
#include "morvek/geofence_region.hpp"
#include "morvek/gps.hpp"
#include "morvek/gps_reading.hpp"
#include "morvek/message_loop.hpp"
#include "morvek/serial_ports.hpp"
#include "receiver/receiver_window.hpp"
#include "support/expect_error.hpp"

namespace morvek {
namespace {

constexpr double kStart = 45000.5;  // 2023-03-15 12:00:00 UTC
constexpr double kSecond = 1.0 / 86400;

std::shared_ptr<Geofence_Region> Box(const std::string& name, double south, double west,
                                     double north, double east) {
  auto r = Geofence_Region::Create();
  auto n = [](double v) { return std::to_string(v); };
  r->Load_From_GeoJSON(R"({"type":"Feature","properties":{"name":")" + name +
                       R"("},"geometry":{"type":"Polygon","coordinates":[[[)" + n(west) + "," +
                       n(south) + "],[" + n(east) + "," + n(south) + "],[" + n(east) + "," +
                       n(north) + "],[" + n(west) + "," + n(north) + "],[" + n(west) + "," +
                       n(south) + "]]]}}");
  return r;
}

struct Seen {
  Geofence_Event_Kind kind;
  std::string region;
  double seconds;  // after kStart
};

// Feeds fixes (seconds after kStart, latitude, longitude) and collects the events.
std::vector<Seen> Feed(Geofence_Monitor& m, const std::vector<std::array<double, 3>>& track,
                       const std::string& observer = "unit") {
  std::vector<Seen> seen;
  for (const auto& [t, lat, lon] : track)
    for (const Geofence_Event& e : m.Check({kStart + t * kSecond, lat, lon, {}, {}, {}}, observer))
      seen.push_back({e.kind, e.region->Name(), (e.time - kStart) / kSecond});
  return seen;
}

void Expect_Events(const std::vector<Seen>& seen, const std::vector<Seen>& expected) {
  ASSERT_EQ(seen.size(), expected.size());
  for (std::size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].kind, expected[i].kind);
    EXPECT_EQ(seen[i].region, expected[i].region);
    EXPECT_NEAR(seen[i].seconds, expected[i].seconds, 1e-4);
  }
}

TEST(Geofence_Monitor, One_Step_Through_A_Region_Smaller_Than_The_Step) {
  // A 22 m box on the equator; 1 Hz fixes 100 m apart straddle it. On the equator the
  // geodesic is the equator and longitude grows evenly with time.
  auto m = Geofence_Monitor::Create();
  m->Add_Region(Box("kiosk", -0.0001, 0, 0.0001, 0.0002));
  Expect_Events(Feed(*m, {{0, 0, -0.0012}, {1, 0, -0.0003}, {2, 0, 0.0006}, {3, 0, 0.0015}}),
                {{Geofence_Enter, "kiosk", 1 + 1.0 / 3}, {Geofence_Exit, "kiosk", 1 + 5.0 / 9}});
}

TEST(Geofence_Monitor, Straddle_Graze_And_Reenter) {
  auto m = Geofence_Monitor::Create();
  m->Add_Region(Box("yard", 0, 0, 0.001, 0.001));
  // In across the west edge, out across the east edge, back in, out again to the north.
  Expect_Events(Feed(*m, {{0, 0.0005, -0.0005},
                          {10, 0.0005, 0.0005},
                          {20, 0.0005, 0.0015},
                          {30, 0.0005, 0.0005},
                          {40, 0.0015, 0.0005}}),
                {{Geofence_Enter, "yard", 5},
                 {Geofence_Exit, "yard", 15},
                 {Geofence_Enter, "yard", 25},
                 {Geofence_Exit, "yard", 35}});
  // Grazing: a track that passes a corner outside gives nothing; one that cuts across it
  // gives both events within the one step.
  auto g = Geofence_Monitor::Create();
  g->Add_Region(Box("yard", 0, 0, 0.001, 0.001));
  EXPECT_TRUE(Feed(*g, {{0, -0.0002, 0.0009}, {10, 0.0002, 0.0013}}).empty());
  const auto cut = Feed(*g, {{20, -0.0002, 0.0007}, {30, 0.0002, 0.0011}});
  ASSERT_EQ(cut.size(), 2u);
  EXPECT_EQ(cut[0].kind, Geofence_Enter);
  EXPECT_NEAR(cut[0].seconds, 25, 1e-3);
  EXPECT_EQ(cut[1].kind, Geofence_Exit);
  EXPECT_NEAR(cut[1].seconds, 27.5, 1e-3);  // out through the east edge
  // A fix exactly on the boundary is inside.
  auto b = Geofence_Monitor::Create();
  b->Add_Region(Box("yard", 0, 0, 0.001, 0.001));
  Expect_Events(Feed(*b, {{0, 0.0005, -0.0005}, {10, 0.0005, 0}, {20, 0.0005, -0.0005}}),
                {{Geofence_Enter, "yard", 10}, {Geofence_Exit, "yard", 10}});
}

TEST(Geofence_Monitor, A_Drifting_Receiver_Does_Not_Flap) {
  // Parked 1 m inside the west edge of the yard (0.00001 degrees is 1.1 m); the fixes
  // wander 3 m either way.
  std::vector<std::array<double, 3>> drift{{0, 0.0005, 0.0005}};
  for (int i = 1; i <= 60; ++i)
    drift.push_back({10.0 + i, 0.0005, 0.00001 + (i % 2 == 0 ? 0.00003 : -0.00003)});
  auto plain = Geofence_Monitor::Create();
  plain->Add_Region(Box("yard", 0, 0, 0.001, 0.001));
  EXPECT_GT(Feed(*plain, drift).size(), 50u);  // every crossing counts without a band
  auto banded = Geofence_Monitor::Create();
  banded->Set_Hysteresis_Metres(10);
  banded->Add_Region(Box("yard", 0, 0, 0.001, 0.001));
  Expect_Events(Feed(*banded, drift), {{Geofence_Enter, "yard", 0}});
  // The fix's own accuracy does the same: HDOP 2 at 5 m per HDOP, twice that, is 20 m.
  auto accurate = Geofence_Monitor::Create();
  accurate->Add_Region(Box("yard", 0, 0, 0.001, 0.001));
  std::size_t events = 0;
  for (const auto& [t, lat, lon] : drift) {
    Geofence_Fix fix{kStart + t * kSecond, lat, lon, 2.0, {}, {}};
    events += accurate->Check(fix, "unit").size();
  }
  EXPECT_EQ(events, 1u);
  // 1-sigma errors of the fix take precedence over HDOP.
  auto sigma = Geofence_Monitor::Create();
  sigma->Add_Region(Box("yard", 0, 0, 0.001, 0.001));
  events = 0;
  for (const auto& [t, lat, lon] : drift) {
    Geofence_Fix fix{kStart + t * kSecond, lat, lon, 2.0, 0.1, 0.1};
    events += sigma->Check(fix, "unit").size();
  }
  EXPECT_GT(events, 50u);
}

TEST(Geofence_Monitor, Dwell_After_The_Time_Inside) {
  auto m = Geofence_Monitor::Create();
  m->Set_Dwell_Seconds(300);
  m->Add_Region(Box("yard", 0, 0, 0.001, 0.001));
  std::vector<std::array<double, 3>> track{{0, 0.0005, -0.0005}};
  for (int t = 10; t <= 400; t += 60) track.push_back({double(t), 0.0005, 0.0005});
  track.push_back({460, 0.0005, 0.0015});
  Expect_Events(
      Feed(*m, track),
      {{Geofence_Enter, "yard", 5}, {Geofence_Dwell, "yard", 305}, {Geofence_Exit, "yard", 415}});
  // A short stay gives none.
  Expect_Events(Feed(*m, {{500, 0.0005, 0.0005}, {520, 0.0005, 0.0015}}),
                {{Geofence_Enter, "yard", 480}, {Geofence_Exit, "yard", 510}});
}

TEST(Geofence_Monitor, Events_Are_Ordered_And_Repeatable) {
  auto make = [] {
    auto m = Geofence_Monitor::Create();
    m->Add_Region(Box("b", 0, 0.0004, 0.001, 0.001));
    m->Add_Region(Box("a", 0, 0, 0.001, 0.0006));  // overlaps b
    m->Add_Region(Box("far", 10, 10, 11, 11));
    return m;
  };
  const std::vector<std::array<double, 3>> track{
      {0, 0.0005, -0.0005}, {10, 0.0005, 0.0015}, {20, 0.0005, 0.0004}};
  const auto first = Feed(*make(), track);
  // Eastward at 0.0002 degrees a second, then back west at 0.00011 to b's west edge.
  Expect_Events(first, {{Geofence_Enter, "a", 2.5},
                        {Geofence_Enter, "b", 4.5},
                        {Geofence_Exit, "a", 5.5},
                        {Geofence_Exit, "b", 7.5},
                        {Geofence_Enter, "b", 10 + 5.0 / 1.1},
                        {Geofence_Enter, "a", 10 + 9.0 / 1.1}});
  const auto second = Feed(*make(), track);
  ASSERT_EQ(first.size(), second.size());
  for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i].seconds, second[i].seconds);
}

TEST(Geofence_Monitor, Streams_Per_Observer_Across_The_Antimeridian) {
  auto m = Geofence_Monitor::Create();
  m->Add_Region(Box("dateline", -0.001, 179.999, 0.001, -179.999));
  // Eastward over 180: in at 179.999, out at -179.999.
  Expect_Events(Feed(*m, {{0, 0, 179.998}, {4, 0, -179.998}}, "ship"),
                {{Geofence_Enter, "dateline", 1}, {Geofence_Exit, "dateline", 3}});
  // Another observer has a stream of its own; a fix back in time is skipped.
  Expect_Events(Feed(*m, {{0, 0, 180}}, "plane"), {{Geofence_Enter, "dateline", 0}});
  EXPECT_TRUE(Feed(*m, {{-5, 0, 170}}, "plane").empty());
  test::Expect_Error(5, [&] { m->Check({kStart, 91, 0, {}, {}, {}}); });
  test::Expect_Error(5, [&] { m->Set_Hysteresis_Metres(-1); });
}

TEST(Geofence_Monitor, By_Name_With_A_Sink_And_A_Track) {
  Object_Ref monitor = Create_Object("Morvek.Geofence_Monitor");
  EXPECT_EQ(monitor
                .Call("Load_GeoJSON", {Variant(std::string(
                                          R"({"type":"FeatureCollection","features":[
          {"type":"Feature","properties":{"name":"gate","radius":50},
           "geometry":{"type":"Point","coordinates":[0,0]}}]})"))})
                .To_Long(),
            1);
  monitor.Put("Dwell_Seconds", Variant(0.0));
  auto track = Collection::Create();
  for (int i = 0; i < 3; ++i) {
    auto r = GPS_Reading::Create();
    r->Set_Latitude(0);
    r->Set_Longitude(-0.001f + 0.001f * static_cast<float>(i));
    r->Set_GMT(kStart + i * 10 * kSecond);
    r->Set_Locked(true);
    track->Add(Variant(Object_Ref(r)));
  }
  const Object_Ref events =
      monitor.Call("Events", {Variant(Object_Ref(track)), Variant("car")}).To_Object();
  ASSERT_EQ(events.Get("Count").To_Long(), 2);
  const Object_Ref enter = events.Call("Item", {Variant(std::int32_t{1})}).To_Object();
  EXPECT_EQ(enter.Get("Kind").To_String(), "enter");
  EXPECT_EQ(enter.Get("Region_Name").To_String(), "gate");
  EXPECT_EQ(enter.Get("Observer").To_String(), "car");
  EXPECT_EQ(enter.Get("Fix").To_Object(), track->Item(Variant(std::int32_t{2})).To_Object());
  // 50 m of the 111.3 m step from -0.001: (111.32 - 50) / 111.32 of 10 s.
  EXPECT_NEAR((enter.Get("Time").To_Date() - kStart) / kSecond, 10 * (1 - 50 / 111.3195), 1e-3);
}

TEST(Geofence_Monitor, Watches_A_Live_GPS) {
  Manual_Clock clock;
  Message_Loop::Use_Clock(&clock);
  auto gps = GPS::Create();
  Serial_Ports::Assign(1, "/nonexistent/ttyS0");
  gps->Enable();  // no port: the window loads, the fixes below come as if read
  auto monitor = Geofence_Monitor::Create();
  auto gate = Geofence_Region::Create();
  gate->Set_Name("gate");
  gate->Set_Circle(52.5, 13.375, 100);
  monitor->Add_Region(gate);
  std::vector<std::string> seen;
  monitor->Connect({[&](const Geofence_Event& e) { seen.push_back("enter " + e.observer); },
                    [&](const Geofence_Event& e) { seen.push_back("exit " + e.observer); },
                    {}});
  monitor->Watch(gps, "car");
  auto window = Receiver_Window_Of(Object_Ref(gps)).As<detail::Receiver_Window>();
  window->Parse_Sentence("$GPRMC,101010.00,A,5230.0,N,01322.5,E,0.0,0.0,150323,,");
  window->Parse_Sentence("$GPRMC,101011.00,V,5230.0,N,01322.5,E,0.0,0.0,150323,,");  // no fix
  window->Parse_Sentence("$GPRMC,101020.00,A,5231.0,N,01322.5,E,0.0,0.0,150323,,");
  EXPECT_EQ(seen, (std::vector<std::string>{"enter car", "exit car"}));
  monitor->Unwatch();
  window->Parse_Sentence("$GPRMC,101030.00,A,5230.0,N,01322.5,E,0.0,0.0,150323,,");
  EXPECT_EQ(seen.size(), 2u);
  gps.reset();
  Serial_Ports::Clear(1);
  Message_Loop::Use_Clock(nullptr);
}

}  // namespace
}  // namespace morvek
