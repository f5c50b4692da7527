// An SVG picture of the tracks: one map, or one inset per group of tracks far apart from
// the others; each with its north arrow and scale bar in bands clear of the data; a
// legend of the observers, the event types and the start and end marks.

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "export_formats.hpp"
#include "map_labels.hpp"
#include "map_palette.hpp"
#include "map_panels.hpp"
#include "map_summary.hpp"
#include "morvek/text.hpp"
#include "track_geometry.hpp"
#include "value_text.hpp"

namespace morvek::tool {
namespace {

// In pixels. The panels share 840 - 2 * 40 = 760 of the width, and the first frame starts half a
// margin in, at 20.
constexpr double Picture_Width = 840, Margin = 40, Panel_Gap = 20;
constexpr double Top_Band = 40, Bottom_Band = 34, Inset = 14;  // inside a panel's frame
// Label_Font is what label widths are measured with, so it has to agree with the font size of 11
// written on each label.
constexpr double Label_Font = 11, Label_Height = 14;
// Places with markers are all labelled (as space allows) up to this many; beyond it the
// places with the rarer event types first, at most Most_Labels of them.
constexpr std::size_t Most_Labels = 60;

// Rounds to a tenth of a pixel.
std::string Number(double value) { return Fixed_Text(value, 1); }

// `text` is escaped here, but `extra` is inserted as it stands: it must start with a space, and
// any outside value in it must already be escaped. Line and Marker treat their `extra` the same
// way.
std::string Text(double x, double y, const std::string& text, const std::string& extra = "") {
  return "<text x=\"" + Number(x) + "\" y=\"" + Number(y) + "\"" + extra + ">" +
         Xml_Attribute(text) + "</text>\n";
}

std::string Line(double x1, double y1, double x2, double y2, const std::string& extra = "") {
  return "<line x1=\"" + Number(x1) + "\" y1=\"" + Number(y1) + "\" x2=\"" + Number(x2) +
         "\" y2=\"" + Number(y2) + "\"" + extra + "/>";
}

// A marker of an event type's style centred on (x, y), `r` pixels from centre to edge.
std::string Marker(const Type_Style& style, double x, double y, double r, const std::string& cls,
                   const std::string& extra = "") {
  // Fill, outline and the closing of the element are shared by all the shapes, so each case writes
  // only its geometry.
  std::string paint = " fill=\"" + std::string(style.fill) + "\" stroke=\"#333\"" + extra + "/>\n";
  std::string c = " class=\"" + cls + "\"";
  switch (style.shape) {
    case Marker_Shape::Circle:
      return "<circle" + c + " cx=\"" + Number(x) + "\" cy=\"" + Number(y) + "\" r=\"" + Number(r) +
             "\"" + paint;
    // Half a side is 0.85 r, which gives an area of about 2.9 r squared, close to the circle's
    // 3.1, so the two look equally large.
    case Marker_Shape::Square:
      return "<rect" + c + " x=\"" + Number(x - r * 0.85) + "\" y=\"" + Number(y - r * 0.85) +
             "\" width=\"" + Number(r * 1.7) + "\" height=\"" + Number(r * 1.7) + "\"" + paint;
    case Marker_Shape::Triangle:
      return "<path" + c + " d=\"M " + Number(x) + " " + Number(y - r * 1.1) + " L " +
             Number(x + r) + " " + Number(y + r * 0.8) + " L " + Number(x - r) + " " +
             Number(y + r * 0.8) + " Z\"" + paint;
    // Drawn after the switch, so that the function returns a shape on every path.
    case Marker_Shape::Diamond:
      break;
  }
  return "<path" + c + " d=\"M " + Number(x) + " " + Number(y - r * 1.2) + " L " + Number(x + r) +
         " " + Number(y) + " L " + Number(x) + " " + Number(y + r * 1.2) + " L " + Number(x - r) +
         " " + Number(y) + " Z\"" + paint;
}

// The marks of a track's first and last point (cls "start" and "end"; the legend's own
// have classes of their own).
std::string Start_Mark(double x, double y, const std::string& colour, const std::string& who,
                       const char* cls = "start") {
  // `who` is escaped because it is an observer's name from the data; `colour` goes in as it is.
  // The white fill lets the mark show as a ring over the track.
  return "<circle class=\"" + std::string(cls) + "\" data-observer=\"" + Xml_Attribute(who) +
         "\" cx=\"" + Number(x) + "\" cy=\"" + Number(y) + "\" r=\"6\" fill=\"#fff\" stroke=\"" +
         colour + "\" stroke-width=\"3\"/>\n";
}

// Ten pixels square, moved by 5 so that its centre lies on the point.
std::string End_Mark(double x, double y, const std::string& colour, const std::string& who,
                     const char* cls = "end") {
  return "<rect class=\"" + std::string(cls) + "\" data-observer=\"" + Xml_Attribute(who) +
         "\" x=\"" + Number(x - 5) + "\" y=\"" + Number(y - 5) +
         "\" width=\"10\" height=\"10\" fill=\"" + colour +
         "\" stroke=\"#000\" stroke-width=\"1.5\"/>\n";
}

// Decimals grow as the distance shrinks: 5 gives "5 miles", 0.5 gives "0.5 miles" and 0.05 gives
// "0.050 miles". Only exactly 1 takes the singular.
std::string Miles_Text(double miles) {
  return (miles >= 1 ? Fixed_Text(miles, 0) : Fixed_Text(miles, miles >= 0.1 ? 1 : 3)) +
         (miles == 1 ? " mile" : " miles");
}

// Where one panel sits in the picture and how its points map onto it.
struct Panel_Frame {
  double x = 0, y = 0, width = 0, height = 0;  // the frame, with its bands
  double scale = 1, min_x = 0, max_y = 0;      // pixels per projected degree, origin
  double data_x = 0, data_y = 0;               // top left of the data area
  // Px and Py take projected degrees, as Flat_Map returns them. Py is turned over because SVG's y
  // grows downwards: with max_y 36 and a scale of 100, 35.5 lies 50 pixels below the top of the
  // data area.
  double Px(double v) const { return data_x + (v - min_x) * scale; }
  double Py(double v) const { return data_y + (max_y - v) * scale; }
};

// North arrow at the top right of the frame, scale bar at the bottom left, both in the
// frame's bands, where no point is drawn.
std::string Furniture(const Panel_Frame& f) {
  double data_width = f.width - 2 * Inset;
  // The data width in degrees times Miles_Per_Degree is the ground the panel spans; a quarter of
  // it is the target that gets rounded. The bar's length is then worked back from the rounded
  // miles, so that the bar and its label agree.
  double miles = Round_Scale_Miles(data_width / f.scale * Miles_Per_Degree / 4);
  double length = miles / Miles_Per_Degree * f.scale;
  double x = f.x + Inset, y = f.y + f.height - Bottom_Band / 2;
  std::string svg =
      "<g class=\"scale\" stroke=\"#000\" stroke-width=\"2\">" + Line(x, y, x + length, y);
  // The upright ticks at both ends of the bar.
  for (double end : {x, x + length}) svg += Line(end, y - 5, end, y + 5);
  svg += "</g>\n" + Text(x + length + 8, y + 4, Miles_Text(miles), " class=\"scale-label\"");
  // The arrow's tip is 16 pixels above ay, so it stays 8 pixels inside the frame's top edge.
  double ax = f.x + f.width - 18, ay = f.y + 24;
  svg += "<g class=\"north\"><path d=\"M " + Number(ax) + " " + Number(ay - 16) + " L " +
         Number(ax - 6) + " " + Number(ay + 5) + " L " + Number(ax) + " " + Number(ay) + " L " +
         Number(ax + 6) + " " + Number(ay + 5) + " Z\" fill=\"#000\"/>" +
         Text(ax - 14, ay + 4, "N", " text-anchor=\"middle\" font-weight=\"bold\"") + "</g>\n";
  return svg;
}

// "35.78°N 78.64°W": where a panel is.
std::string Where(double latitude, double longitude) {
  // The sign becomes the letter, so the digits are always of the absolute value; zero counts as N
  // and E.
  return Fixed_Text(std::fabs(latitude), 2) + "\u00b0" + (latitude < 0 ? "S " : "N ") +
         Fixed_Text(std::fabs(longitude), 2) + "\u00b0" + (longitude < 0 ? "W" : "E");
}

// The document's start: the picture's size and its white ground.
std::string Svg_Start(double height) {
  // Width and height are repeated as the viewBox, so one unit is one pixel at natural size and the
  // picture still scales as a whole. The height has to be final here, as the start tag is written
  // before anything is drawn.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
         "width=\"" +
         Number(Picture_Width) + "\" height=\"" + Number(height) + "\" viewBox=\"0 0 " +
         Number(Picture_Width) + " " + Number(height) +
         "\" font-family=\"sans-serif\" font-size=\"12\">\n"
         "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n";
}

// The ground of a map panel.
std::string Panel_Rect(double x, double y, double width, double height) {
  return "<rect class=\"panel\" x=\"" + Number(x) + "\" y=\"" + Number(y) + "\" width=\"" +
         Number(width) + "\" height=\"" + Number(height) +
         "\" fill=\"#f4f7f0\" stroke=\"#bbb\"/>\n";
}

// A complete document of its own, so that a selection without positions still gives a valid
// picture.
void Write_Empty(Output_File& out) {
  const double height = 180;
  out.Write(Svg_Start(height) +
            Panel_Rect(Margin / 2, Margin / 2, Picture_Width - Margin, height - Margin));
  out.Write(Text(Picture_Width / 2, height / 2, "No events with a position in this selection",
                 " class=\"note\" text-anchor=\"middle\" font-size=\"14\""));
  out.Write("</svg>\n");
}

}  // namespace

// Works in two rounds: the first places every panel and so finds the picture's height, the second
// writes. SVG paints in document order, so within a panel the ground comes first, then tracks and
// dots, start and end marks, event markers, labels and furniture. The maps below are keyed by
// pointers into map.rows, which must therefore stay put until the end.
void Write_Svg(const Map_Summary& map, Output_File& out) {
  const std::vector<Event_Row>& rows = map.rows;
  std::vector<Track> tracks = Tracks_Of(rows);
  std::vector<const Event_Row*> points;
  for (const Track& t : tracks) points.insert(points.end(), t.points.begin(), t.points.end());
  // Everything below counts on at least one point, from the panels' extents to the averages in
  // their titles.
  if (points.empty()) return Write_Empty(out);

  std::vector<std::string> observers;
  for (const Track& t : tracks) observers.push_back(t.observer);
  // Parallel to `tracks`: colours[t] belongs to tracks[t] in the lines, marks and legend.
  std::vector<std::string> colours = Observer_Colours(observers);
  std::unordered_map<std::string, std::size_t> track_of;
  for (std::size_t i = 0; i < tracks.size(); ++i) track_of[tracks[i].observer] = i;
  std::vector<std::string> type_names;  // marker types, in the order met
  std::map<std::string, std::size_t> type_count;
  std::size_t track_point_count = 0;
  for (const Event_Row* p : points) {
    // Track points are drawn as dots in the track's colour, so they get no marker style and are
    // counted apart.
    if (Is_Track_Point(*p)) {
      ++track_point_count;
      continue;
    }
    // The count before the increment is 0 only at the first meeting, so each label enters
    // type_names once.
    if (type_count[Type_Label(*p)]++ == 0) type_names.push_back(Type_Label(*p));
  }
  // Styles come back in the order of the names, which lets the loop below pair them by index.
  std::vector<Type_Style> styles = Type_Styles(type_names);
  std::map<std::string, Type_Style> style_of;
  for (std::size_t i = 0; i < type_names.size(); ++i) style_of.emplace(type_names[i], styles[i]);

  // Panels side by side, in rows of up to three.
  const double usable = Picture_Width - 2 * Margin;
  std::vector<Map_Panel> panels = Map_Panels(points, usable, 60);
  // Four panels make two rows of two rather than three and one; five or more go in threes.
  std::size_t columns = panels.size() == 1 ? 1 : panels.size() == 2 || panels.size() == 4 ? 2 : 3;
  // One column is 760 wide, two are (760 - 20) / 2 = 370 each and three are (760 - 40) / 3 = 240
  // each.
  double frame_width =
      (usable - Panel_Gap * static_cast<double>(columns - 1)) / static_cast<double>(columns);
  double most_data_height = panels.size() == 1 ? 600 : 320;
  std::vector<Panel_Frame> frames(panels.size());
  std::vector<Flat_Map> maps;
  std::unordered_map<const Event_Row*, std::size_t> panel_of;
  double row_top = Margin / 2, row_height = 0;
  for (std::size_t i = 0; i < panels.size(); ++i) {
    for (const Event_Row* p : panels[i].points) panel_of[p] = i;
    maps.emplace_back(panels[i].points);
    // Hides the summary of the same name inside this loop, as the drawing loop does again; the
    // legend further down uses the summary.
    const Flat_Map& map = maps.back();
    double dx = map.Max_X() - map.Min_X(), dy = map.Max_Y() - map.Min_Y();
    Panel_Frame& f = frames[i];
    double data_width = frame_width - 2 * Inset;
    // The smaller of the two scales fits both directions, and using it for both keeps the shape
    // undistorted.
    f.scale = std::min(data_width / dx, most_data_height / dy);
    // With 732 pixels of data width, dx = 1 and a scale of 600 set by the height, 1.22 degrees fit
    // across; min_x moves 0.11 to the west, which leaves 66 pixels free on either side.
    f.min_x = map.Min_X() - (data_width / f.scale - dx) / 2;  // centred across the frame
    f.max_y = map.Max_Y();
    // The new row starts below the tallest frame of the row before, as frames differ in height.
    if (i % columns == 0 && i > 0) {
      row_top += row_height + Panel_Gap;
      row_height = 0;
    }
    f.x = Margin / 2 + static_cast<double>(i % columns) * (frame_width + Panel_Gap);
    f.y = row_top;
    f.width = frame_width;
    // The height follows the data: 40 + 14 above it and 14 + 34 below, so the title, arrow and
    // scale bar have bands of their own.
    f.height = Top_Band + dy * f.scale + 2 * Inset + Bottom_Band;
    f.data_x = f.x + Inset;
    f.data_y = f.y + Top_Band + Inset;
    row_height = std::max(row_height, f.height);
  }
  double legend_top = row_top + row_height + 30;
  // The two columns stand side by side, so the longer one decides. The 2 leaves room for the track
  // point line and the start and end line: 3 tracks and 2 types need 4 rows, or 72 pixels.
  std::size_t legend_rows = std::max(tracks.size(), type_names.size() + 2);
  double height = legend_top + 18.0 * static_cast<double>(legend_rows) + 10;

  out.Write(Svg_Start(height));

  // Counts over all panels, so Most_Labels limits the whole picture and earlier panels draw on it
  // first.
  std::size_t labels = 0;
  for (std::size_t i = 0; i < panels.size(); ++i) {
    const Panel_Frame& f = frames[i];
    const Flat_Map& map = maps[i];
    auto pixel = [&](const Event_Row& p) { return std::make_pair(f.Px(map.X(p)), f.Py(map.Y(p))); };
    out.Write(Panel_Rect(f.x, f.y, f.width, f.height));
    if (panels.size() > 1) {
      double lat = 0, lon = 0;
      // The plain mean of the points' degrees, good enough to say where the inset lies.
      for (const Event_Row* p : panels[i].points) lat += p->latitude, lon += p->longitude;
      double n = static_cast<double>(panels[i].points.size());
      out.Write(Text(f.x + Inset, f.y + 22,
                     "Inset " + std::to_string(i + 1) + ": near " + Where(lat / n, lon / n),
                     " class=\"inset-title\" font-weight=\"bold\""));
    }
    // The tracks: a polyline for each run of a track's points in this panel.
    for (std::size_t t = 0; t < tracks.size(); ++t) {
      std::string run;
      std::size_t run_points = 0;
      // Writes the run gathered so far and starts a new one; an empty run writes nothing.
      auto flush = [&] {
        if (run_points > 0)
          out.Write("<polyline class=\"track\" data-observer=\"" +
                    Xml_Attribute(tracks[t].observer) +
                    "\" fill=\"none\" stroke-width=\"2.5\" stroke-linejoin=\"round\" stroke=\"" +
                    colours[t] + "\" points=\"" + run + "\"/>\n");
        run.clear();
        run_points = 0;
      };
      for (const Event_Row* p : tracks[t].points) {
        // Leaving the panel ends the run, so no line is drawn across to points shown elsewhere.
        // Points in panels 0, 0, 1, 0 give panel 0 two polylines, of two points and of one.
        if (panel_of[p] != i) {
          flush();
          continue;
        }
        auto [x, y] = pixel(*p);
        run += (run_points++ > 0 ? " " : "") + Number(x) + "," + Number(y);
      }
      flush();
      for (const Event_Row* p : tracks[t].points) {
        if (panel_of[p] != i || !Is_Track_Point(*p)) continue;
        auto [x, y] = pixel(*p);
        out.Write("<circle class=\"dot\" cx=\"" + Number(x) + "\" cy=\"" + Number(y) +
                  "\" r=\"1.8\" fill=\"" + colours[t] + "\"/>\n");
      }
    }
    // A loop of its own, so that no later track's line covers an earlier track's marks.
    for (std::size_t t = 0; t < tracks.size(); ++t) {
      const Event_Row* first = tracks[t].points.front();
      const Event_Row* last = tracks[t].points.back();
      if (panel_of[first] == i) {
        auto [x, y] = pixel(*first);
        out.Write(Start_Mark(x, y, colours[t], tracks[t].observer));
      }
      // A track of a single point gets the start mark only.
      if (panel_of[last] == i && last != first) {
        auto [x, y] = pixel(*last);
        out.Write(End_Mark(x, y, colours[t], tracks[t].observer));
      }
    }
    // The events of the other types as markers, then one label per place.
    std::vector<const Event_Row*> events;
    for (const Event_Row* p : panels[i].points)
      if (!Is_Track_Point(*p)) {
        events.push_back(p);
        auto [x, y] = pixel(*p);
        out.Write(Marker(style_of.at(Type_Label(*p)), x, y, 4.5, "event",
                         " data-type=\"" + Xml_Attribute(Type_Label(*p)) + "\""));
      }
    // The 8 is in the units of `pixel`, so what counts as one place depends on how the panel is
    // scaled.
    std::vector<Place> places = Places_Of(panels[i].points, pixel, 8);
    auto rarity = [&](const Place& place) {
      // No type can occur more often than there are points, so this is a safe upper start for the
      // minimum. A place is as rare as its rarest event: types met 40 and 2 times give 2.
      std::size_t least = points.size();
      for (const Event_Row* e : place.events)
        least =
            std::min(least, Is_Track_Point(*e) ? track_point_count : type_count[Type_Label(*e)]);
      return least;
    };
    // Rare places come first and so get their labels before space or the limit runs out; the
    // stable sort keeps equally rare ones in the order of Places_Of.
    std::stable_sort(places.begin(), places.end(),
                     [&](const Place& a, const Place& b) { return rarity(a) < rarity(b); });
    Label_Placer placer({f.x + 2, f.y + Top_Band, f.width - 4, f.height - Top_Band - Bottom_Band});
    // All marker places are blocked before the first label is placed, so that a label also avoids
    // markers whose turn comes later. Places of track points alone are left open.
    for (const Place& place : places)
      if (!std::all_of(place.events.begin(), place.events.end(),
                       [](const Event_Row* e) { return Is_Track_Point(*e); }))
        placer.Block({place.x - 5, place.y - 5, 10, 10});
    for (const Place& place : places) {
      if (labels >= Most_Labels) break;
      std::string label = Place_Label(place, Is_Track_Point);
      if (label.empty()) continue;
      std::optional<Box> box =
          placer.Place(place.x, place.y, Text_Width(label, Label_Font), Label_Height);
      // A label that finds no room is dropped and does not count towards the limit.
      if (!box) continue;
      ++labels;
      // SVG places text by its baseline, here 11 pixels below the top of the box. The white stroke
      // is painted under the letters and keeps them readable over lines.
      out.Write(Text(box->x, box->y + Label_Height - 3, label,
                     " class=\"label\" font-size=\"11\" paint-order=\"stroke\" stroke=\"#fff\" "
                     "stroke-width=\"3\""));
    }
    out.Write(Furniture(f));
  }

  // The legend: observers' tracks on the left, event types and marks on the right.
  double y = legend_top;
  for (std::size_t t = 0; t < tracks.size(); ++t, y += 18) {
    // Taken from the summary, as `rows` may have been thinned for drawing; counting the drawn
    // points would then give too few.
    const Map_Track_Total& totals = map.tracks.at(tracks[t].observer);  // of every event
    out.Write("<g class=\"legend-observer\">" +
              Line(Margin, y - 4, Margin + 24, y - 4,
                   " stroke-width=\"3\" stroke=\"" + colours[t] + "\"") +
              Text(Margin + 32, y,
                   tracks[t].observer + " (" + std::to_string(totals.events) + " events, " +
                       Fixed_Text(totals.miles, 2) + " miles)") +
              "</g>\n");
  }
  double x = Picture_Width / 2 + Margin / 2;
  // Back to the top for the right-hand column, which starts at x = 440.
  y = legend_top;
  for (const std::string& name : type_names) {
    out.Write("<g class=\"legend-type\">" +
              Marker(style_of.at(name), x + 4, y - 4, 4.5, "legend-marker") +
              Text(x + 16, y, name + " (" + std::to_string(map.type_counts.at(name)) + ")") +
              "</g>\n");
    y += 18;
  }
  // Asks the summary's count of all track points, not the number drawn.
  if (map.track_points > 0) {
    out.Write(
        "<g class=\"legend-type\"><circle cx=\"" + Number(x + 4) + "\" cy=\"" + Number(y - 4) +
        "\" r=\"2\" fill=\"#555\"/>" +
        Text(x + 16, y,
             "Track point (" + std::to_string(map.track_points) + "): dots along the tracks") +
        "</g>\n");
    y += 18;
  }
  // Neutral grey and an empty observer, as these marks stand for every track; their own classes
  // keep them apart from the marks on the map.
  out.Write("<g class=\"legend-marks\">" + Start_Mark(x + 4, y - 4, "#555", "", "legend-start") +
            Text(x + 16, y, "start") + End_Mark(x + 64, y - 4, "#555", "", "legend-end") +
            Text(x + 76, y, "end") + "</g>\n");
  out.Write("</svg>\n");
}

}  // namespace morvek::tool
