// The SVG map of `morvek export`, read back with Python's XML parser and rendered by
// rsvg-convert: six observers on two continents (two insets, a colour per observer that
// the legend shows and no event type shares, one label per place, start and end marks,
// the furniture clear of the data), colours that stay from one export to the next, and
// an empty selection that still makes a valid picture.

#include "map_fixture.hpp"

namespace morvek::test {
namespace {

// Each test works on its own database, filled with the six walks. db_ is set only in SetUp, so
// Export can be called from a test body but not from a constructor.
class Morvek_Svg : public Tool_Test {
 protected:
  void SetUp() override {
    // The base SetUp must run first: it empties and creates the folder that New_Database and Path
    // then write into.
    Tool_Test::SetUp();
    db_ = New_Database();
    Import_Six_Walks(db_, Path("walk"));
  }

  // Options in `more` go after the fixed ones, so a test can narrow the selection. A failed export
  // is reported without stopping the test, and the path is returned either way. Maps compared
  // within one test need different names, or the later one overwrites the earlier.
  std::string Export(const std::string& name, std::vector<std::string> more = {}) {
    std::string out = Path(name);
    std::vector<std::string> args{"export", "--db", db_, "--format", "svg", "-o", out};
    args.insert(args.end(), more.begin(), more.end());
    Tool_Result r = Run_Tool(args);
    EXPECT_EQ(r.status, 0) << r.err;
    return out;
  }

  // rsvg-convert draws the file into a PNG of some size.
  void Expect_Renders(const std::string& svg) {
    // Without the renderer this check passes quietly rather than skipping the test, so the other
    // checks on the file still count.
    if (!fs::exists("/usr/bin/rsvg-convert")) return;
    std::string png = svg + ".png";
    // The single quotes keep each path one word for the shell. A failed assertion leaves this
    // helper only, not the test, and so avoids asking for the size of a PNG that may not exist,
    // which would throw.
    ASSERT_EQ(std::system(("rsvg-convert '" + svg + "' -o '" + png + "' 2>&1").c_str()), 0);
    EXPECT_GT(fs::file_size(png), 1000u);
  }

  std::string db_;
};

// What the picture shows, one fact a line.
constexpr const char* Svg_Facts = R"(
import re, sys, xml.etree.ElementTree as T
ns = "{http://www.w3.org/2000/svg}"
root = T.parse(sys.argv[1]).getroot()
def cls(c): return [e for e in root.iter() if e.get("class") == c]
def xy(e): return [tuple(map(float, p.split(","))) for p in e.get("points").split()]
tracks = cls("track")
colour = {}
for t in tracks: colour.setdefault(t.get("data-observer"), set()).add(t.get("stroke"))
print("observers", sorted(colour))
print("one colour each, all distinct", all(len(c) == 1 for c in colour.values()),
      len(set().union(*colour.values())) == len(colour))
legend = {}
for g in cls("legend-observer"):
    legend[g.find(ns + "text").text.split(" (")[0]] = g.find(ns + "line").get("stroke")
print("legend lines are the track colours", legend == {o: min(c) for o, c in colour.items()})
fills = {e.get("fill") for e in cls("event")}
print("types share no track colour", not (fills & set(legend.values())))
print("types in the legend", sorted(g.find(ns + "text").text.split(" (")[0] for g in cls("legend-type")))
labels = [e.text for e in cls("label")]
print("labels at the stop", [l for l in labels if "\u00d7" in l])
print("labels unique per place", len(labels) == len(set((e.get("x"), e.get("y")) for e in cls("label"))))
print("start and end marks", sorted(e.get("data-observer") for e in cls("start")) == sorted(colour),
      sorted(e.get("data-observer") for e in cls("end")) == sorted(colour))
panels = cls("panel")
print("insets", len(panels), sorted(e.text.split(": near ")[1][:7] for e in cls("inset-title")))
clear = True
for p in panels:
    x0, y0 = float(p.get("x")), float(p.get("y"))
    x1, y1 = x0 + float(p.get("width")), y0 + float(p.get("height"))
    inside = [q for t in tracks for q in xy(t) if x0 <= q[0] <= x1 and y0 <= q[1] <= y1]
    north = [g for g in cls("north") if x0 <= float(g.find(ns + "text").get("x")) <= x1]
    top = max(float(v) for v in re.findall(r"[-\d.]+", north[0].find(ns + "path").get("d"))[1::2])
    bar = [g for g in cls("scale") if x0 <= float(g.find(ns + "line").get("x1")) <= x1]
    y = float(bar[0].find(ns + "line").get("y1"))
    clear = clear and len(inside) > 0 and all(top + 4 < q[1] < y - 6 for q in inside)
print("north arrow and scale bar clear of the data", clear)
)";

// The whole printed text is compared, so the order of the facts matters too. A Python error lands
// in the same text, since Python() merges standard error into the output.
TEST_F(Morvek_Svg, SixObserversOnTwoContinents) {
  if (!Have_Python()) GTEST_SKIP() << "/usr/bin/python3 is not installed";
  std::string svg = Export("six.svg");
  Tool_Result facts = Python(Svg_Facts, svg);
  ASSERT_EQ(facts.status, 0) << facts.out;
  // Names such as 'carol <b>' and 'fritz & co' come back intact only if the SVG escapes them. The
  // marks are compared as sorted lists, so a second start mark for one observer would fail. An
  // inset title is cut to seven characters after ": near ", giving "35.77°N". In each panel, track
  // points must lie more than 4 units below the arrow and more than 6 above the scale bar; y grows
  // downward.
  EXPECT_EQ(facts.out,
            "observers ['ann', 'bob', 'carol <b>', 'dieter', 'eva', 'fritz & co']\n"
            "one colour each, all distinct True True\n"
            "legend lines are the track colours True\n"
            "types share no track colour True\n"
            "types in the legend ['Sighting', 'Track point', 'Waypoint']\n"
            "labels at the stop ['Waypoint \u00d72, Sighting']\n"
            "labels unique per place True\n"
            "start and end marks True True\n"
            "insets 2 ['35.77\u00b0N', '52.51\u00b0N']\n"
            "north arrow and scale bar clear of the data True\n");
  Expect_Renders(svg);
}

// The marker is compared as the last six letters of its tag plus its fill, so a change of shape,
// say from a circle, shows as well as a change of colour.
TEST_F(Morvek_Svg, ColoursStayFromOneExportToTheNext) {
  if (!Have_Python()) GTEST_SKIP() << "/usr/bin/python3 is not installed";
  constexpr const char* colours = R"(
import sys, xml.etree.ElementTree as T
root = T.parse(sys.argv[1]).getroot()
tracks = {e.get("data-observer"): e.get("stroke") for e in root.iter() if e.get("class") == "track"}
types = {e.get("data-type"): e.tag[-6:] + " " + e.get("fill") for e in root.iter() if e.get("class") == "event"}
print(tracks.get("eva"))
print(types.get("Sighting"))
)";
  std::string all = Python(colours, Export("all.svg")).out;
  // A missing observer or type prints None, and two exports that both lack it would compare equal.
  // This check rules that out before the comparisons below.
  EXPECT_EQ(all.find("None"), std::string::npos) << all;
  EXPECT_EQ(Python(colours, Export("again.svg")).out, all);
  // Eva's sightings alone: her colour and the type's marker are those of the full map.
  EXPECT_EQ(Python(colours, Export("some.svg", {"--observer", "eva", "--type", "3"})).out, all);
}

// Calls the command directly instead of Export, because the exact text on standard error is part
// of what is tested.
TEST_F(Morvek_Svg, AnEmptySelectionIsAnEmptyMapWithANote) {
  std::string svg = Path("empty.svg");
  Tool_Result r =
      Run_Tool({"export", "--db", db_, "--format", "svg", "--observer", "nobody", "-o", svg});
  // An empty selection is a result, not a failure: the status is 0 and the note goes to standard
  // error.
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "export: 0 events as svg in " + svg +
                       "\nexport: no event of the selection has a position: the map is empty\n");
  std::string text = Read(svg);
  // Bounds taken over no positions could end up as such words among the coordinates. The search
  // covers the whole text, so even a label containing "inf" would fail here.
  for (const char* bad : {"nan", "inf"}) EXPECT_EQ(text.find(bad), std::string::npos) << text;
  EXPECT_NE(text.find("No events with a position in this selection"), std::string::npos);
  Expect_Renders(svg);
}

}  // namespace
}  // namespace morvek::test
