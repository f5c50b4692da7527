// The demo: a simulated receiver feeds fixes; each fix is recorded as a geocoded event in
// an SQLite database; the events are loaded back, counted and exported as XML. It runs on
// a manual clock, so the 15-second heartbeat of the simulator takes no real time.
//
// Everything goes through the by-name host interface, as a host written against the
// component model would use it.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>

#include "commands.hpp"
#include "morvek/database.hpp"
#include "morvek/gps.hpp"
#include "morvek/message_loop.hpp"
#include "morvek/morvek.hpp"

namespace morvek::tool {
namespace {

// The event types of the demo's database; the library itself never writes this table.
void Seed_Event_Types(const std::string& connection_string) {
  Object_Ref connection = Create_Object("Morvek.Connection");
  connection.Call("Open", {Variant(connection_string)});
  const char* rows[] = {
      "INSERT INTO EVENT_TYPES (EVENT_TYPE_ID, NAME, EVENT_CATEGORY_ID, ICON) "
      "VALUES (1, 'Waypoint', 1, 'flag.ico')",
      "INSERT INTO EVENT_TYPES (EVENT_TYPE_ID, NAME, EVENT_CATEGORY_ID, ICON) "
      "VALUES (2, 'Sighting', 2, 'eye.ico')"};
  for (const char* sql : rows) {
    Object_Ref statement = Create_Object("Morvek.Recordset");
    statement.Call("Open", {Variant(sql), Variant(connection)});
  }
  connection.Call("Close");
}

// A host-side event sink: the GPS calls its members by name.
class Fix_Recorder : public Object {
 public:
  explicit Fix_Recorder(Object_Ref gps) : gps_(std::move(gps)) {}
  int fixes = 0;

  Variant Invoke(std::string_view member, Invoke_Kind, Args& args) override {
    auto is = [&](std::string_view name) {
      return member.size() == name.size() &&
             std::equal(member.begin(), member.end(), name.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
             });
    };
    if (is("NewReading")) {
      if (args.empty()) Raise(error_number::Invalid_Procedure_Call);
      Record(args[0].To_Object());
    } else if (!is("Unlocked") && !is("NoData")) {
      Raise(error_number::Member_Not_Found);
    }
    return Variant();
  }

 private:
  void Record(const Object_Ref& position) {
    ++fixes;
    Object_Ref event = Create_Object("Morvek.Geocoded_Event");
    event.Put("Observer", Variant("demo"));
    event.Put("Event_Type", Variant(static_cast<std::int16_t>(fixes % 2 == 1 ? 1 : 2)));
    event.Put("Name", Variant("Fix " + std::to_string(fixes)));
    event.Put("Notes", Variant("speed " + position.Get("Speed").To_String() + " knots"));
    event.Put_Ref("GPS", gps_.Call("Current_Reading").To_Object());
    event.Call("Save");
    std::printf("fix %d: %s, %s at %s -> event %d\n", fixes,
                position.Get("Latitude").To_String().c_str(),
                position.Get("Longitude").To_String().c_str(),
                position.Get("GMT").To_String().c_str(), event.Get("Id").To_Long());
  }
  Object_Ref gps_;
};

void Print_Count_Table(const char* title, const Variant& table) {
  const Variant_Array& a = table.As_Array();
  std::printf("%s:\n", title);
  for (std::int32_t i = a.Lower_Bound(2); i <= a.Upper_Bound(2); ++i)
    std::printf("  %-10s %d\n", a.At(0, i).To_String().c_str(), a.At(1, i).To_Long());
}

}  // namespace

int Demo_Command(const Arguments& args) {
  std::string path = Option(args, "--database", "morvek-demo.db");
  int wanted = std::stoi(Option(args, "--fixes", "4"));
  std::string connection_string = "Data Source=" + path;
  if (!std::filesystem::exists(path)) {
    Create_Database(path);
    Seed_Event_Types(connection_string);
    std::printf("created %s\n", path.c_str());
  }
  Object_Ref database = Create_Object("Morvek.Database");
  database.Put("ConnectionString", Variant(connection_string));

  Manual_Clock clock;
  Message_Loop::Use_Clock(&clock);
  Object_Ref gps = Create_Object("Morvek.GPS");
  auto recorder = std::make_shared<Fix_Recorder>(gps);
  Connect_Events(gps, Object_Ref(recorder));
  gps.Call("Hide_GUI");  // loads the receiver (heartbeat running, port closed)
  gps.Put("Mode", Variant(std::int32_t{GPS_MODE_SIMULATOR}));
  while (recorder->fixes < wanted) clock.Advance(15.0);
  Message_Loop::Use_Clock(nullptr);

  Object_Ref events = Create_Object("Morvek.Geocoded_EventSet");
  events.Call("Load_All_for_Observer", {Variant("demo")});
  std::printf("%d events of observer demo in %s\n", events.Call("Count").To_Long(), path.c_str());
  Print_Count_Table("by event type", events.Get("Count_by_Event_Type"));
  Print_Count_Table("by observer", events.Get("Count_by_Observer"));

  Object_Ref raleigh = Create_Object("Morvek.Geocoded_Point");
  raleigh.Put("Name", Variant("Raleigh"));
  raleigh.Put("Latitude", Variant(35.7796f));
  raleigh.Put("Longitude", Variant(-78.6382f));
  Object_Ref first = events.Call("item", {Variant(std::int32_t{1})}).To_Object();
  Args position{Variant(first.Get("GPS").To_Object())};
  std::printf("first fix is %s miles from %s, bearing %s\n",
              raleigh.Call("Distance_To", position).To_String().c_str(),
              raleigh.Get("Name").To_String().c_str(),
              raleigh.Call("Bearing_To", position).To_String().c_str());

  std::string xml = events.Get("XML").To_String();
  std::printf("XML export (%zu characters):\n%.400s%s\n", xml.size(), xml.c_str(),
              xml.size() > 400 ? " ..." : "");
  return 0;
}

}  // namespace morvek::tool
