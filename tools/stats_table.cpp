/*
 * Turns selected events into one string of up to three kinds of figures, leaving the printing to
 * the caller. Stats_Table fills a summary, a table by type and a table by observer as rows of
 * strings, and passes each through Aligned, with an empty line between them. The counts come from
 * the event set, while time span, distance and climb are worked out from the rows; the observer's
 * name joins the two.
 */
#include "stats_table.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "morvek/text.hpp"
#include "track_geometry.hpp"
#include "value_text.hpp"

namespace morvek::tool {
namespace {

using Table = std::vector<std::vector<std::string>>;

// Columns padded to their widest cell: the first left-aligned, the others right-aligned.
std::string Aligned(const Table& table) {
  // The widths need a full pass first, since a later row can widen a column. Rows may differ in
  // length: a column gets its width when a row first reaches it.
  std::vector<std::size_t> widths;
  for (const auto& row : table)
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (widths.size() <= i) widths.push_back(0);
      widths[i] = std::max(widths[i], row[i].size());
    }
  std::string text;
  for (const auto& row : table) {
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) {
      // The subtraction cannot wrap below zero, because the first pass made each width at least as
      // large as its cells.
      std::string pad(widths[i] - row[i].size(), ' ');
      line += i == 0 ? row[i] + pad : "  " + pad + row[i];
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text += line + "\n";
  }
  return text;
}

// Rows of a count table of the statistics members: (0, i) the label, (1, i) the count.
void Add_Counts(Table& table, const Variant_Array& counts) {
  // The second dimension runs over the entries, with both bounds included, so an upper bound below
  // the lower one adds no rows.
  for (std::int32_t i = counts.Lower_Bound(2); i <= counts.Upper_Bound(2); ++i) {
    std::string label = counts.At(0, i).To_String();
    table.push_back(
        {label.empty() ? "(no name)" : Terminal_Text(label), counts.At(1, i).To_String()});
  }
}

std::string Duration_Text(double days) {
  // Rounding once to whole seconds, before splitting, keeps any part from showing as 60. For 1.5
  // days: 129600 s, so d = 1, h = 36 % 24 = 12, and the text is "1 d 12 h 0 min 0 s".
  long long seconds = std::llround(days * 86400);
  long long d = seconds / 86400, h = seconds / 3600 % 24, m = seconds / 60 % 60, s = seconds % 60;
  std::string text;
  // Leading zero units are dropped, but once a larger unit shows, the smaller ones follow even
  // when zero.
  if (d > 0) text += std::to_string(d) + " d ";
  if (d > 0 || h > 0) text += std::to_string(h) + " h ";
  if (d > 0 || h > 0 || m > 0) text += std::to_string(m) + " min ";
  return text + std::to_string(s) + " s";
}

}  // namespace

std::string Stats_Table(const Selected_Events& events, Distance_Units units) {
  const std::vector<Event_Row>& rows = events.rows;
  Table summary{{"events", std::to_string(rows.size())}};
  if (!rows.empty()) {
    // The rows need not be in time order. A single event is both first and last, with a span of "0
    // s"; no rows at all would give iterators that must not be read, hence the test above.
    auto [first, last] =
        std::minmax_element(rows.begin(), rows.end(),
                            [](const Event_Row& a, const Event_Row& b) { return a.gmt < b.gmt; });
    summary.push_back({"first", Iso_Time(first->gmt)});
    summary.push_back({"last", Iso_Time(last->gmt)});
    summary.push_back({"span", Duration_Text(last->gmt - first->gmt)});
  }
  std::string text = Aligned(summary);

  Table by_type{{"event type", "events"}};
  Add_Counts(by_type, events.set->Count_by_Event_Type());
  text += "\n" + Aligned(by_type);

  // Distances along each observer's track, joined to the counts by observer name.
  // With altitudes (complete fixes), the metres each observer climbed and descended too.
  std::map<std::string, double> miles;
  std::map<std::string, Climb> climbs;
  // One track with known altitudes gives the whole table the two extra columns, so this must be
  // settled before the header row is built.
  bool any_altitude = false;
  for (const Track& track : Tracks_Of(rows)) {
    miles[track.observer] = Track_Miles(track);
    Climb climb = Track_Climb(track);
    any_altitude = any_altitude || climb.known;
    climbs[track.observer] = climb;
  }
  Table by_observer{{"observer", "events", "distance"}};
  if (any_altitude) {
    by_observer[0].push_back("gained m");
    by_observer[0].push_back("lost m");
  }
  const Variant_Array counts = events.set->Count_by_Observer();
  for (std::int32_t i = counts.Lower_Bound(2); i <= counts.Upper_Bound(2); ++i) {
    std::string observer = counts.At(0, i).To_String();
    // The lookup uses the name as stored, not as displayed. An observer without a track gets a new
    // entry of 0 miles.
    by_observer.push_back({observer.empty() ? "(no name)" : Terminal_Text(observer),
                           counts.At(1, i).To_String(), Distance_Text(miles[observer], units)});
    if (any_altitude) {
      const Climb& climb = climbs[observer];
      by_observer.back().push_back(climb.known ? Fixed_Text(climb.gained, 1) : "-");
      by_observer.back().push_back(climb.known ? Fixed_Text(climb.lost, 1) : "-");
    }
  }
  text += "\n" + Aligned(by_observer);
  return text;
}

}  // namespace morvek::tool
