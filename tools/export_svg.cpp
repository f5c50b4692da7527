// An SVG picture of the tracks: the map, a scale bar, a north arrow and a legend.

#include <algorithm>
#include <cmath>
#include <map>

#include "export_formats.hpp"
#include "morvek/text.hpp"
#include "track_geometry.hpp"
#include "value_text.hpp"

namespace morvek::tool {
namespace {

constexpr double Map_Width = 760, Map_Height_Max = 640, Margin = 40;
// Up to this many events all carry a label; beyond it only those of the less common
// types do (the legend names the rest), at most Most_Labels of them.
constexpr std::size_t All_Labels = 25, Most_Labels = 60;
const char* const Track_Colours[] = {"#1f77b4", "#2ca02c", "#9467bd", "#8c564b",
                                     "#17becf", "#7f7f7f", "#bcbd22", "#e377c2"};
const char* const Type_Colours[] = {"#d62728", "#ff7f0e", "#1f77b4", "#2ca02c",
                                    "#9467bd", "#8c564b", "#e377c2", "#17becf"};

std::string Number(double value) { return Fixed_Text(value, 1); }

struct Canvas {
  double scale = 1, min_x = 0, max_y = 0, width = 0, height = 0;
  double Px(double x) const { return Margin + (x - min_x) * scale; }
  double Py(double y) const { return Margin + (max_y - y) * scale; }
};

std::string Text(double x, double y, const std::string& text, const char* extra = "") {
  return "<text x=\"" + Number(x) + "\" y=\"" + Number(y) + "\"" + extra + ">" +
         Xml_Text(text, Xml_Quotes::Escaped) + "</text>\n";
}

// The scale bar (under the map, left) and the north arrow (top right).
std::string Furniture(const Canvas& c, double bar_y) {
  double map_miles = (c.width - 2 * Margin) / c.scale * Miles_Per_Degree;
  double miles = Round_Scale_Miles(map_miles / 4);
  double length = miles / Miles_Per_Degree * c.scale;
  double x = Margin, y = bar_y;
  std::string svg = "<g stroke=\"#000\" stroke-width=\"2\">";
  svg += "<line x1=\"" + Number(x) + "\" y1=\"" + Number(y) + "\" x2=\"" + Number(x + length) +
         "\" y2=\"" + Number(y) + "\"/>";
  for (double end : {x, x + length})
    svg += "<line x1=\"" + Number(end) + "\" y1=\"" + Number(y - 5) + "\" x2=\"" + Number(end) +
           "\" y2=\"" + Number(y + 5) + "\"/>";
  svg += "</g>\n";
  std::string label =
      (miles >= 1 ? Fixed_Text(miles, 0) : Fixed_Text(miles, miles >= 0.1 ? 1 : 3)) +
      (miles == 1 ? " mile" : " miles");
  svg += Text(x + length + 8, y + 4, label);
  double ax = c.width - Margin / 2 - 10, ay = Margin;
  svg += "<path d=\"M " + Number(ax) + " " + Number(ay - 18) + " L " + Number(ax - 7) + " " +
         Number(ay + 6) + " L " + Number(ax) + " " + Number(ay) + " L " + Number(ax + 7) + " " +
         Number(ay + 6) + " Z\" fill=\"#000\"/>\n";
  svg += Text(ax, ay + 20, "N", " text-anchor=\"middle\" font-weight=\"bold\"");
  return svg;
}

// The label of an event: its type, and its name when that says more than its time.
std::string Label_Of(const Event_Row& p) {
  std::string label = p.type_name.empty() ? "type " + std::to_string(p.type) : p.type_name;
  if (!p.name.empty() && p.name != Iso_Time(p.gmt)) label += ": " + p.name;
  return label;
}

// Which events carry a label (see All_Labels).
std::vector<bool> Labelled(const std::vector<const Event_Row*>& points) {
  std::vector<bool> labelled(points.size(), points.size() <= All_Labels);
  if (points.size() <= All_Labels) return labelled;
  std::map<std::int16_t, std::size_t> per_type;
  for (const Event_Row* p : points) ++per_type[p->type];
  std::int16_t common = points.front()->type;
  for (const auto& [type, count] : per_type)
    if (count > per_type[common]) common = type;
  std::size_t labels = 0;
  for (std::size_t i = 0; i < points.size() && labels < Most_Labels; ++i) {
    if (points[i]->type == common) continue;
    labelled[i] = true;
    ++labels;
  }
  return labelled;
}

}  // namespace

void Write_Svg(const std::vector<Event_Row>& rows, Output_File& out) {
  std::vector<Track> tracks = Tracks_Of(rows);
  std::vector<const Event_Row*> points;
  for (const Track& t : tracks) points.insert(points.end(), t.points.begin(), t.points.end());
  Flat_Map map(points);
  double dx = map.Max_X() - map.Min_X(), dy = map.Max_Y() - map.Min_Y();
  Canvas c;
  c.scale = std::min(Map_Width / dx, Map_Height_Max / dy);
  c.min_x = map.Min_X();
  c.max_y = map.Max_Y();
  c.width = Map_Width + 2 * Margin;
  double bar_y = Margin + dy * c.scale + Margin / 2 + 20;
  double legend_top = bar_y + 30;
  std::map<std::string, std::size_t> type_colour;  // by type name, in order met
  for (const Event_Row* p : points)
    type_colour.emplace(p->type_name, type_colour.size() % std::size(Type_Colours));
  std::size_t legend_rows = std::max(tracks.size(), type_colour.size());
  c.height = legend_top + 18.0 * static_cast<double>(legend_rows) + 10;

  out.Write(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
      "width=\"" +
      Number(c.width) + "\" height=\"" + Number(c.height) + "\" viewBox=\"0 0 " + Number(c.width) +
      " " + Number(c.height) + "\" font-family=\"sans-serif\" font-size=\"12\">\n");
  out.Write("<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n");
  out.Write("<rect x=\"" + Number(Margin / 2) + "\" y=\"" + Number(Margin / 2) + "\" width=\"" +
            Number(c.width - Margin) + "\" height=\"" + Number(dy * c.scale + Margin) +
            "\" fill=\"#f4f7f0\" stroke=\"#bbb\"/>\n");
  if (points.empty()) out.Write(Text(Margin, Margin + 20, "no events with a position"));

  for (std::size_t i = 0; i < tracks.size(); ++i) {
    std::string line = "<polyline fill=\"none\" stroke-width=\"2\" stroke=\"" +
                       std::string(Track_Colours[i % std::size(Track_Colours)]) + "\" points=\"";
    for (const Event_Row* p : tracks[i].points)
      line += Number(c.Px(map.X(*p))) + "," + Number(c.Py(map.Y(*p))) + " ";
    out.Write(line + "\"/>\n");
  }
  std::vector<bool> labelled = Labelled(points);
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Event_Row& p = *points[i];
    double x = c.Px(map.X(p)), y = c.Py(map.Y(p));
    out.Write("<circle cx=\"" + Number(x) + "\" cy=\"" + Number(y) + "\" r=\"4\" fill=\"" +
              Type_Colours[type_colour[p.type_name]] + "\" stroke=\"#333\"/>\n");
    if (!labelled[i]) continue;
    // Labels on the right half of the map go to the left of their marker.
    bool right = x > c.width / 2;
    out.Write(Text(right ? x - 7 : x + 7, y - 6, Label_Of(p),
                   right ? " font-size=\"11\" text-anchor=\"end\"" : " font-size=\"11\""));
  }
  out.Write(Furniture(c, bar_y));

  // The legend: tracks by observer on the left, event types on the right.
  double y = legend_top;
  for (std::size_t i = 0; i < tracks.size(); ++i, y += 18) {
    out.Write("<line x1=\"" + Number(Margin) + "\" y1=\"" + Number(y - 4) + "\" x2=\"" +
              Number(Margin + 24) + "\" y2=\"" + Number(y - 4) + "\" stroke-width=\"3\" stroke=\"" +
              Track_Colours[i % std::size(Track_Colours)] + "\"/>\n");
    out.Write(Text(Margin + 32, y,
                   tracks[i].observer + " (" + std::to_string(tracks[i].points.size()) +
                       " events, " + Fixed_Text(Track_Miles(tracks[i]), 2) + " miles)"));
  }
  y = legend_top;
  for (const auto& [name, colour] : type_colour) {
    double x = c.width / 2 + Margin;
    out.Write("<circle cx=\"" + Number(x + 4) + "\" cy=\"" + Number(y - 4) +
              "\" r=\"4\" stroke=\"#333\" fill=\"" + Type_Colours[colour] + "\"/>\n");
    out.Write(Text(x + 16, y, name.empty() ? "(unnamed type)" : name));
    y += 18;
  }
  out.Write("</svg>\n");
}

}  // namespace morvek::tool
