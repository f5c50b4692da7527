// morvek-members-doc: writes docs/members.md from the members' own descriptions
// (Object::Describe), so that the reference cannot drift from what the classes answer.
//
//   morvek-members-doc FILE            writes the reference to FILE
//   morvek-members-doc --check FILE    exits 1 (saying how to regenerate it) when FILE
//                                      differs from what it would write
//
// It reaches every object as a host does, through the public interface only: the public
// classes by name, and the objects they hand out (enumerators, recordset fields, XML
// nodes, the receiver window and its controls) from a live instance. Fields need an open
// recordset, so it makes an empty database in a temporary folder and removes it again.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "morvek/morvek.hpp"

namespace {

namespace fs = std::filesystem;
using morvek::Member_Info;
using morvek::Member_Kind;
using morvek::Object_Ref;

// One section of the reference: a heading, the object it describes and a closing note.
struct Section {
  std::string heading;
  std::string intro;  // a line under the heading: how a host reaches the object
  Object_Ref object;
  std::string note;  // "" for none
};

const char* const kHeader = R"(# Members of the public classes

This file is generated from the classes' own descriptions of their members
(`morvek::Object::Describe`); do not edit it by hand. After changing a description, run
`make members-doc` (or `cmake --build build --target members-doc`); the test
`docs.members` fails while this file differs from what the descriptions give.

Every class is created by name (`morvek::Create_Object("Morvek." + class)`) and reached by
member name (`Get`, `Put`, `Put_Ref`, `Call`); names ignore letter case. The typed C++
classes in `include/morvek/` have the same members. Kinds: *get* / *put* (property read /
let), *put ref* (property set to an object), *method*, *event* (raised to the host's
handlers, not reachable by name). Python's `dir()` lists the same members, and each
method's docstring is its line below.

Units everywhere: latitude and longitude in decimal degrees (32-bit floats, north and east
positive); directions and bearings in degrees clockwise from true north; speeds in the
unit of their source (the receiver gives **knots**; the library never converts a speed);
distances in **statute miles** (one degree of arc = 60 × 6080.27 / 5280 miles), areas in
square statute miles; dates as day serials (days since 1899-12-30, the fraction is the time
of day; a reading's `GMT` is UTC); Booleans as True/False (-1/0 as numbers).

Errors named below are `morvek::Error` numbers (see the README's error table): 5 invalid
argument (also a required argument left off or passed as the missing marker), 6 overflow,
9 subscript out of range, 13 type mismatch, 91 object not set (an object argument that is
Nothing or Empty), 94 invalid use of Null, 438 member not found (a late-bound argument
lacking a member), 450 wrong number of arguments (more arguments than the member takes, on
every member of every class), 457 key in use, 0x80040201 invalid metric, 0x80004005
database failure (the engine's own text), 3021/3251/3265/3704/3705 record access. A value
or argument that does not convert to its type raises the conversion's error (13 for text
that is no number or an object where a value belongs, 6 beyond the type's range, 94 for
Null). Navigation members raise 6, 11 or 5 on a floating-point overflow, division by zero
or invalid operation. Every database member may raise the database errors; they are not
repeated per row.

"Any object" arguments (`A`, `Destination`, `other_reading`, `other_point`,
`other_event`, type Object) are late-bound: any object with the members used serves. An
argument typed as a class (`Geocoded_Point`) takes an object of that class or Nothing.
)";

std::string Kind_Text(const Member_Info& m) {
  switch (m.kind) {
    case Member_Kind::Event:
      return "event";
    case Member_Kind::Method:
      return m.reads_as_property ? "method, read as a value" : "method";
    case Member_Kind::Property:
      break;
  }
  std::vector<std::string> parts;
  if (m.can_get) parts.push_back("get");
  if (m.can_let) parts.push_back("put");
  if (m.can_set) parts.push_back("put ref");
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
  return text;
}

std::string Arguments_Text(const Member_Info& m) {
  std::string text;
  for (const morvek::Argument_Info& a : m.arguments) {
    if (!text.empty()) text += ", ";
    if (a.optional) text += "optional ";
    if (a.out) text += "out ";
    text += "`" + a.name + "`";
    std::string detail = a.type;
    if (!a.default_text.empty())
      detail += (detail.empty() ? "" : ", ") + ("default " + a.default_text);
    if (!detail.empty()) text += " (" + detail + ")";
  }
  return text;
}

// Text in a table cell: a "|" would end the cell.
std::string Cell(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '|') out += '\\';
    out += c;
  }
  return out;
}

void Write_Section(std::ostream& out, const Section& section) {
  out << "\n## " << section.heading << "\n\n";
  if (!section.intro.empty()) out << section.intro << "\n\n";
  out << "| Member | Kind | Arguments | Type | Description |\n|---|---|---|---|---|\n";
  for (const Member_Info& m : section.object.Get_Object()->Describe())
    out << "| `" << m.name << "` | " << Kind_Text(m) << " | " << Cell(Arguments_Text(m)) << " | "
        << m.type << " | " << Cell(m.description) << " |\n";
  if (!section.note.empty()) out << "\n" << section.note << "\n";
}

// An empty database in a folder of its own, removed when done.
class Scratch_Database {
 public:
  Scratch_Database() {
    std::string pattern = (fs::temp_directory_path() / "morvek-members-doc-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
    folder_ = pattern;
    morvek::Create_Database((folder_ / "members.db").string());
  }
  ~Scratch_Database() {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  std::string Connection_String() const {
    return "Data Source=" + (folder_ / "members.db").string();
  }

 private:
  fs::path folder_;
};

std::string Reference() {
  using morvek::Create_Object;
  auto create = [](const char* name) { return Create_Object(std::string("Morvek.") + name); };

  Scratch_Database database;
  Object_Ref connection = create("Connection");
  connection.Call("Open", {morvek::Variant(database.Connection_String())});
  Object_Ref recordset = create("Recordset");
  recordset.Call("Open",
                 {morvek::Variant("SELECT * FROM GPS_READINGS"), morvek::Variant(connection)});
  Object_Ref fields = recordset.Get("Fields").To_Object();
  Object_Ref field = fields.Call("Item", {morvek::Variant(std::int32_t{0})}).To_Object();

  Object_Ref document = create("XML_Document");
  document.Call("loadXML", {morvek::Variant("<GPS_READING/>")});
  Object_Ref node = document.Get("documentElement").To_Object();

  Object_Ref gps = create("GPS");
  Object_Ref window = morvek::Receiver_Window_Of(gps);
  auto control = [&](const char* name) { return window.Get(name).To_Object(); };

  // A geofence event, from a monitor that sees a reading inside a circle.
  Object_Ref monitor = create("Geofence_Monitor");
  Object_Ref fence = create("Geofence_Region");
  fence.Call("Set_Circle", {morvek::Variant(0.0), morvek::Variant(0.0), morvek::Variant(10.0)});
  monitor.Call("Add_Region", {morvek::Variant(fence)});
  Object_Ref fix = create("GPS_Reading");
  fix.Put("Locked", morvek::Variant(true));
  Object_Ref fence_event = monitor.Call("Check", {morvek::Variant(fix)})
                               .To_Object()
                               .Call("Item", {morvek::Variant(std::int32_t{1})})
                               .To_Object();

  const std::string set_note =
      "`item` is the default member, also reached by the name `\"\"`; `NewEnum` is also "
      "`_NewEnum`.";
  const std::vector<Section> sections = {
      {"GPS_Reading", "`Morvek.GPS_Reading`: one GPS fix.", create("GPS_Reading"), ""},
      {"GPS", "`Morvek.GPS`: the receiver.", create("GPS"),
       "Events reach C++ handlers through `GPS::Connect`, or a sink object's members of the "
       "same names through `morvek::Connect_Events(gps, sink)`."},
      {"Database", "`Morvek.Database`: the shared connection string.", create("Database"),
       "`morvek::Create_Database(path)` creates a new file with the schema (error "
       "0x80004005 when the file exists)."},
      {"Geocoded_Point", "`Morvek.Geocoded_Point`: a named point.", create("Geocoded_Point"), ""},
      {"Geocoded_Region", "`Morvek.Geocoded_Region`: the generic region.",
       create("Geocoded_Region"), ""},
      {"Geocoded_Circle", "`Morvek.Geocoded_Circle`.", create("Geocoded_Circle"), ""},
      {"Geocoded_Polygon", "`Morvek.Geocoded_Polygon`.", create("Geocoded_Polygon"), ""},
      {"Geocoded_PointSet", "`Morvek.Geocoded_PointSet`: points in order, with keys.",
       create("Geocoded_PointSet"), set_note},
      {"Geofence_Region",
       "`Morvek.Geofence_Region`: polygons with holes, multipolygons or a circle on WGS84, "
       "geodesic edges; includes its boundary; GeoJSON in and out; stored in "
       "GEOFENCE_REGIONS.",
       fence, ""},
      {"Geofence_Monitor",
       "`Morvek.Geofence_Monitor`: regions watched against streams of fixes, one per "
       "observer.",
       monitor,
       "Events reach C++ handlers through `Geofence_Monitor::Connect`, a sink's members of "
       "the same names through `Connect(sink)`, and Python through `monitor.events(track)`."},
      {"Geofence event", "What `Check` and `Events` of a monitor give, one per event.", fence_event,
       ""},
      {"Event_Type", "`Morvek.Event_Type`: one row of EVENT_TYPES, read only.",
       create("Event_Type"), ""},
      {"Geocoded_Event", "`Morvek.Geocoded_Event`: what an observer saw, where and when.",
       create("Geocoded_Event"), ""},
      {"Geocoded_EventSet", "`Morvek.Geocoded_EventSet`: events in order, with keys.",
       create("Geocoded_EventSet"), set_note},
      {"Collection",
       "`Morvek.Collection`: the ordered keyed collection (also what `Unique_Observers` and "
       "`Unique_Event_Types` give).",
       create("Collection"), "`Item` is the default member, also reached by the name `\"\"`."},
      {"Enumerator", "What `NewEnum` of a set or a collection gives.",
       create("Collection").Call("NewEnum").To_Object(), ""},
      {"Connection", "`Morvek.Connection`: one open database.", connection, ""},
      {"Recordset", "`Morvek.Recordset`: a static snapshot of a query's rows.", recordset, ""},
      {"Fields", "What a recordset's `Fields` gives.", fields, ""},
      {"Field", "What `Fields.Item(name or position)` gives.", field, ""},
      {"XML_Document", "`Morvek.XML_Document`: a parsed document with XPath selection.", document,
       ""},
      {"XML node", "What `documentElement` and `selectSingleNode` give.", node, ""},
      {"Receiver window",
       "What `morvek::Receiver_Window_Of(gps)` gives: the window, with each control as a "
       "property of its form name. Touching a control loads the window.",
       window, ""},
      {"Label and frame controls", "`txtLatitude`, `Position`, ...", control("txtLatitude"), ""},
      {"Text box control", "`LastSentence`.", control("LastSentence"), ""},
      {"Button controls", "`Button_Enable`, `Button_Disable`, `Button_HideGUI`.",
       control("Button_Enable"), ""},
  };
  std::ostringstream out;
  out << kHeader;
  for (const Section& section : sections) Write_Section(out, section);
  recordset.Call("Close");
  connection.Call("Close");
  return out.str();
}

std::string Read_File(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

int main(int argc, char** argv) {
  const bool check = argc == 3 && std::string(argv[1]) == "--check";
  if (argc != 2 && !check) {
    std::cerr << "usage: morvek-members-doc [--check] FILE\n";
    return 2;
  }
  const std::string path = argv[argc - 1];
  try {
    const std::string reference = Reference();
    if (check) {
      if (Read_File(path) == reference) return 0;
      std::cerr << path
                << " differs from the members' descriptions. Regenerate it with `make "
                   "members-doc` (or `cmake --build build --target members-doc`).\n";
      return 1;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << reference;
    if (!out) {
      std::cerr << "cannot write " << path << "\n";
      return 1;
    }
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "morvek-members-doc: " << e.what() << "\n";
    return 1;
  }
}
