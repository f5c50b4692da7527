// A host that uses Morvek only through its public headers and late binding: it creates a
// reading by class name, sets properties by name, measures distance and bearing to
// another reading and to its own position object, reads the relative velocity through
// out arguments, and round-trips the reading through XML. Exits 0 when every result is
// what the library documents, 1 otherwise.
#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "morvek/gps_reading.hpp"
#include "morvek/morvek.hpp"

namespace {

// Runs one pass of late-bound calls on readings held as Object_Ref, so members are reached by text
// names through Put, Get and Call. main builds two readings with New_Reading and passes results to
// Check, which counts a miss in failures and lets the run go on. A morvek::Error instead ends the
// run in main's catch block, skipping the checks that remain. The counter is read only after the
// last check.
int failures = 0;

void Check(bool ok, const char* what) {
  if (!ok) {
    std::printf("FAILED: %s\n", what);
    ++failures;
  }
}

// The host's own place: only Latitude and Longitude, answered by name.
class Host_Place : public morvek::Object {
 public:
  Host_Place(double latitude, double longitude) : latitude_(latitude), longitude_(longitude) {}

  // Names are compared exactly, letter case included. Another name, or a kind other than Get, ends
  // in Member_Not_Found.
  morvek::Variant Invoke(std::string_view member, morvek::Invoke_Kind kind,
                         morvek::Args&) override {
    if (kind == morvek::Invoke_Kind::Get && member == "Latitude") return morvek::Variant(latitude_);
    if (kind == morvek::Invoke_Kind::Get && member == "Longitude")
      return morvek::Variant(longitude_);
    morvek::Raise(morvek::error_number::Member_Not_Found);
  }

 private:
  double latitude_, longitude_;
};

morvek::Object_Ref New_Reading(float latitude, float longitude, float speed, float direction) {
  morvek::Object_Ref r = morvek::Create_Object("Morvek.GPS_Reading");
  r.Put("Latitude", morvek::Variant(latitude));
  r.Put("Longitude", morvek::Variant(longitude));
  r.Put("Speed", morvek::Variant(speed));
  r.Put("Direction", morvek::Variant(direction));
  return r;
}

}  // namespace

int main() {
  using morvek::Variant;
  try {
    morvek::Object_Ref observer = New_Reading(35.0f, -78.0f, 0.0f, 0.0f);
    morvek::Object_Ref target = New_Reading(36.0f, -78.0f, 10.0f, 90.0f);

    const std::map<std::int32_t, const char*> metrics = {
        {morvek::Distance_GreatCircle, "great circle"},
        {morvek::Distance_CityBlock, "city block"},
        {morvek::Distance_NaiveEuclidean, "naive euclidean"},
        {morvek::Distance_NaiveCityBlock, "naive city block"}};
    for (const auto& [metric, name] : metrics) {
      const float miles =
          observer.Call("Distance_To", {Variant(target), Variant(metric)}).To_Single();
      std::printf("Distance_To (%s): %.4f miles\n", name, miles);
      Check(std::fabs(miles - 69.094f) < 0.01f, "one degree north is about 69.09 miles");
    }

    const float bearing = observer.Call("Bearing_To", {Variant(target)}).To_Single();
    std::printf("Bearing_To: %g degrees\n", bearing);
    Check(bearing == 0.0f, "due north is bearing 0");

    morvek::Args velocity{Variant(target), Variant(), Variant()};
    observer.Call("Relative_Velocity", velocity);
    std::printf("Relative_Velocity: speed %g, direction %g\n", velocity[1].To_Single(),
                velocity[2].To_Single());
    Check(velocity[1].To_Single() == 10.0f && velocity[2].To_Single() == 90.0f,
          "relative velocity of a target moving east at 10");

    Variant place(morvek::Object_Ref(std::make_shared<Host_Place>(36.0, -78.0)));
    const float to_place = observer.Call("Distance_To", {place}).To_Single();
    const float bearing_to_place = observer.Call("Bearing_To", {place}).To_Single();
    std::printf("To the host's place: %.4f miles, bearing %g\n", to_place, bearing_to_place);
    Check(std::fabs(to_place - 69.094f) < 0.01f && bearing_to_place == 0.0f,
          "a host object with Latitude and Longitude serves as the other position");

    const std::string xml = target.Get("XML").To_String();
    std::printf("XML: %s\n", xml.c_str());
    morvek::Object_Ref copy = morvek::Create_Object("Morvek.GPS_Reading");
    const Variant loaded = copy.Call("Load_From_XML", {Variant(xml)});
    Check(loaded.To_Integer() == -1, "Load_From_XML returns -1");
    Check(copy.Call("Equals", {Variant(target)}).To_Boolean(), "the XML round-trips");

    // The value helpers: the reading's GMT (a day serial, UTC) as ISO 8601 text, and text
    // escaped for an element of another program's XML.
    const std::string when = morvek::Iso_8601_Text(target.Get("GMT").To_Date());
    std::printf("GMT: %s\n", when.c_str());
    Check(when == "2001-01-01T00:00:00Z", "a new reading's GMT is 2001-01-01 at midnight");
    Check(morvek::Parse_Iso_8601(when)->serial == target.Get("GMT").To_Date(),
          "the ISO text reads back");
    Check(morvek::Xml_Text("Tom & Jerry") == "Tom &amp; Jerry", "text escaped for XML");

    // A host that uses SQLite itself: the library loads SQLite when it first opens a
    // database, and shares the host's. Both see one file's rows.
    char path[] = "/tmp/morvek-example-XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd >= 0) ::close(fd);
    std::remove(path);
    morvek::Create_Database(path);
    morvek::Create_Object("Morvek.Database")
        .Put("ConnectionString", Variant(std::string("Data Source=") + path));
    Check(target.Call("Save", {}).To_Boolean(), "the reading is saved");
    sqlite3* own = nullptr;
    int readings = -1;
    if (sqlite3_open_v2(path, &own, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* count = nullptr;
      sqlite3_prepare_v2(own, "SELECT COUNT(*) FROM GPS_READINGS", -1, &count, nullptr);
      if (count != nullptr && sqlite3_step(count) == SQLITE_ROW)
        readings = sqlite3_column_int(count, 0);
      sqlite3_finalize(count);
    }
    sqlite3_close(own);
    morvek::Close_Thread_Connections();
    std::remove(path);
    std::printf("Rows the host's own SQLite reads: %d\n", readings);
    Check(readings == 1, "the host's SQLite reads the row the library saved");
  } catch (const morvek::Error& e) {
    std::printf("FAILED with error %d (%s): %s\n", e.Number(), e.Source().c_str(),
                e.Description().c_str());
    return 1;
  }
  if (failures != 0) {
    std::printf("%d check(s) failed\n", failures);
    return 1;
  }
  std::printf("OK\n");
  return 0;
}
