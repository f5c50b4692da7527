// morvek demo (what `make run` runs): a generated drive around Raleigh goes through a
// pseudo-terminal into a GPS object on the real serial path, each fix becomes a geocoded
// event in an SQLite database, then the statistics print and the track is exported as
// GPX, GeoJSON and SVG beside the database, with the drive's log. A few seconds in all.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "commands.hpp"
#include "database_file.hpp"
#include "export_formats.hpp"
#include "fix_events.hpp"
#include "morvek/error.hpp"
#include "morvek/geocoded_point.hpp"
#include "morvek/gps.hpp"
#include "morvek/message_loop.hpp"
#include "morvek/serial_ports.hpp"
#include "morvek/time.hpp"
#include "output_file.hpp"
#include "pty_device.hpp"
#include "serial_device.hpp"
#include "stats_table.hpp"
#include "track_generator.hpp"
#include "value_text.hpp"

namespace morvek::tool {
namespace {

// The DELETE statements in Prepare_Database spell this name out as 'demo', so the two must change
// together.
constexpr const char* Observer = "demo";
// These are the ids of "Track point" and "Waypoint" in Starter_Types.
constexpr std::int16_t Track_Point = 1, Waypoint_Type = 2;

// The drive ends where it starts. Its first entry is also the point from which Print_Farthest
// measures.
const std::vector<Waypoint>& Drive() {
  static const std::vector<Waypoint> drive = {
      {"State Capitol", 35.7804, -78.6391, 22},    {"Pullen Park", 35.7776, -78.6633, 18},
      {"Bell Tower", 35.7861, -78.6632, 20},       {"Five Points", 35.8021, -78.6458, 25},
      {"Oakwood Cemetery", 35.7858, -78.6290, 22}, {"State Capitol", 35.7804, -78.6391, 0}};
  return drive;
}

// A new database, or an earlier demo's events taken out of an existing one (a file that
// exists, or a server database that holds the tables).
void Prepare_Database(const std::string& path) {
  const bool exists =
      Is_Connection_String(path) ? Schema_Version_Of(path) > 0 : std::filesystem::exists(path);
  if (!exists) {
    Create_Starter_Database(path);
    std::printf("created %s\n", Database_Name(path).c_str());
    return;
  }
  Use_Database(path);
  Run_In_One_Transaction(
      {"DELETE FROM GPS_READINGS WHERE GPS_READING_ID IN (SELECT GPS_READING_ID FROM "
       "GEOCODED_EVENTS WHERE OBSERVER_MONIKER = 'demo')",
       "DELETE FROM GEOCODED_EVENTS WHERE OBSERVER_MONIKER = 'demo'"});
}

// The fixes of the drive, received through the serial path and saved as events.
struct Received {
  // Not owned: the vector lives in Run and must outlast the drive. It has to be set before the
  // first fix arrives, since On_Fix dereferences it.
  const std::vector<Generated_Fix>* track = nullptr;
  // fixes counts arrivals and is also the index of the next expected entry in track; saved counts
  // the events that Save accepted.
  std::size_t fixes = 0, saved = 0;
  // Stays empty while all goes well; any text here ends the wait in Drive_Through_Serial_Port.
  std::string failure;
};

void On_Fix(Received& r, const GPS_Reading& position) {
  if (r.fixes >= r.track->size()) return;
  const std::string& waypoint = (*r.track)[r.fixes++].waypoint;
  const Fix fix = position.As_Fix();
  auto event =
      Event_For(fix, {Observer, waypoint.empty() ? Track_Point : Waypoint_Type, "demo drive"});
  if (!waypoint.empty()) event->Set_Name(waypoint);
  try {
    event->Save();
    ++r.saved;
  } catch (const Error& e) {
    r.failure = e.Description();
    Message_Loop::Current().Quit();
    return;
  }
  if (!waypoint.empty())
    std::printf("fix %2zu  %s  %s %s  -> event %d, %s\n", r.fixes, Iso_Time(position.GMT()).c_str(),
                Float_Text(position.Latitude()).c_str(), Float_Text(position.Longitude()).c_str(),
                event->Id(), waypoint.c_str());
}

// Sends the track through the pseudo-terminal into a GPS and waits for every fix.
void Drive_Through_Serial_Port(Pty_Device& device, Received& received) {
  // Maps port number 1 to the pseudo-terminal's path; this has to precede Enable, which opens the
  // port by its number.
  Serial_Ports::Assign(1, device.Path());
  auto gps = GPS::Create();
  gps->Set_CommPort(1);
  gps->Enable();
  if (!Port_Open(*gps)) throw Failure("cannot open " + device.Path());
  gps->Connect({.new_reading =
                    [&received](const std::shared_ptr<GPS_Reading>& position) {
                      On_Fix(received, *position);
                    },
                .unlocked = {},
                .no_data = {}});
  std::printf("sending %zu fixes of a drive around Raleigh on %s\n", received.track->size(),
              device.Path().c_str());

  Message_Loop& loop = Message_Loop::Current();
  std::size_t sent = 0;
  // Sends one sentence per tick from the same loop that receives, so no second thread is needed.
  // At 30 ms a tick, 100 fixes take about 3 seconds, well within the 20-second limit below.
  Message_Loop::Timer_Id sender = loop.Add_Timer(std::chrono::milliseconds(30), [&] {
    if (sent < received.track->size()) device.Send_Line((*received.track)[sent++].sentence);
  });
  // Ends when every fix has arrived, a save has failed or the time is up; the checks after the
  // teardown tell these apart.
  loop.Run_Until(
      [&] { return received.fixes == received.track->size() || !received.failure.empty(); },
      std::chrono::seconds(20));
  // The timer's lambda refers to the local counter sent, so it must be gone before this function
  // returns. Timer, GPS and port mapping are all released before either Failure below can be
  // thrown.
  loop.Remove_Timer(sender);
  gps->Disable();
  Serial_Ports::Clear(1);
  // Tested before the count, because a failed save also stops the loop early and would otherwise
  // be reported as missing fixes.
  if (!received.failure.empty()) throw Failure("cannot save an event: " + received.failure);
  if (received.fixes != received.track->size())
    throw Failure("only " + std::to_string(received.fixes) + " of " +
                  std::to_string(received.track->size()) + " fixes arrived on " + device.Path());
}

// How far the events went from the first waypoint, as the library's points measure it.
void Print_Farthest(const Selected_Events& events) {
  // A point held in memory only, used for its distance and bearing calculations; it is not saved.
  auto capitol = Geocoded_Point::Create();
  capitol->Set_Name(Drive().front().name);
  capitol->Set_Latitude(static_cast<float>(Drive().front().latitude));
  capitol->Set_Longitude(static_cast<float>(Drive().front().longitude));
  // Starts below any real distance, so that even an event at the starting point itself, 0 miles
  // away, is taken.
  float farthest = -1, bearing = 0;
  std::string where;
  for (const std::shared_ptr<Geocoded_Event>& event : *events.set) {
    Variant position{Object_Ref(event->GPS())};
    float miles = capitol->Distance_To(position);
    // The strict comparison keeps the earlier event when two are equally far.
    if (miles > farthest) {
      farthest = miles;
      bearing = capitol->Bearing_To(position);
      where = event->Name();
    }
  }
  std::printf("farthest from the %s: %s, %s miles at bearing %s\n", capitol->Name().c_str(),
              where.c_str(), Fixed_Text(farthest, 2).c_str(), Fixed_Text(bearing, 0).c_str());
}

int Run(const Arguments& args) {
  Command_Line line(args, {{"--database", Takes_Value}, {"--db", Takes_Value}}, 0, 0);
  if (line.Has("--database") && line.Has("--db"))
    throw Usage_Error("give --database or --db, not both");
  std::string path = line.Value_Or("--database", line.Value_Or("--db", "morvek-demo.db"));
  if (path.empty()) throw Usage_Error("--database must not be empty");

  Prepare_Database(path);
  const double start = Serial_From_Civil({2024, 5, 18, 14, 0, 0});  // UTC
  std::vector<Generated_Fix> track = Generate_Track(Drive(), start, 15);
  Pty_Device device;
  Received received;
  received.track = &track;
  Drive_Through_Serial_Port(device, received);
  std::printf("%zu fixes received, %zu events saved in %s\n\n", received.fixes, received.saved,
              Database_Name(path).c_str());

  Event_Filter demo_events;
  demo_events.observer = Observer;
  Selected_Events events = Select_Events(demo_events);
  std::fputs(Stats_Table(events).c_str(), stdout);
  std::printf("\n");
  Print_Farthest(events);

  // Beside the file; for a server database, in the current folder.
  std::filesystem::path folder = Is_Connection_String(path)
                                     ? std::filesystem::path()
                                     : std::filesystem::path(path).parent_path();
  // The drive as a log too, for trying decode, import and replay without a receiver.
  std::string log = (folder / "demo.nmea").string();
  const std::string database_file = Is_Connection_String(path) ? "" : path;
  Output_File log_file(log, database_file);
  for (const Generated_Fix& fix : track) log_file.Write(fix.sentence + "\r\n");
  log_file.Commit();
  std::string written = log;
  for (const char* format : {"gpx", "geojson", "svg"}) {
    std::string file = (folder / (std::string("demo.") + format)).string();
    Events_In_Memory rows(events);
    Export_Events(rows, format, file, {}, database_file);
    written += (written.empty() ? "" : ", ") + file;
  }
  std::printf("wrote %s\n", written.c_str());
  return 0;
}

}  // namespace

const Command Demo_Command{
    "demo", "a generated drive through a pseudo-terminal into a database, then exports",
    "usage: morvek demo [--database FILE]\n"
    "\n"
    "Generates a drive around Raleigh from six waypoints ($GPRMC fixes 15 seconds apart,\n"
    "with speed and course), sends it through a pseudo-terminal into a GPS object on the\n"
    "library's real serial path, saves every fix as a geocoded event of observer \"demo\"\n"
    "(the waypoints as event type 2, the rest as type 1) in FILE (default morvek-demo.db;\n"
    "created when absent, earlier demo events replaced), prints the statistics, and writes\n"
    "the drive's log demo.nmea and its exports demo.gpx, demo.geojson and demo.svg beside\n"
    "FILE. --db is the same as --database. A connection string in place of FILE records\n"
    "into that PostgreSQL database (its tables created when absent) and writes the files\n"
    "in the current folder.\n",
    Run};

}  // namespace morvek::tool
