/*
 * Turns event rows into the column arrays a map page is drawn from, one value per fix in each
 * column, with tracks as index ranges over them and markers as indexes into them. Rows pass one at
 * a time through Add, which expects an observer's rows to be adjacent; Finish then puts the tracks
 * in order, assigns colours and styles, and moves the page out. A builder is therefore used for
 * one page only. A single live row takes a separate path, straight to JSON.
 */
#include "page_data.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "morvek/text.hpp"
#include "morvek/time.hpp"
#include "track_geometry.hpp"
#include "value_text.hpp"

namespace morvek::tool {

// The serial counts days, so half a day past the epoch serial gives 43200000 milliseconds and
// returns 43200.0.
double Unix_Seconds(double serial) {
  // Rounded to the millisecond: a date serial carries no finer time.
  return std::round((serial - Unix_Epoch_Serial) * 86400000.0) / 1000.0;
}

// All names go to Type_Styles in one call. Both loops must skip the same types, because k pairs
// each style with its type by position alone.
void Style_Types(std::vector<Page_Type>& types) {
  std::vector<std::string> names;
  for (const Page_Type& t : types)
    if (!t.track_point) names.push_back(t.name);
  std::vector<Type_Style> styles = Type_Styles(names);
  std::size_t k = 0;
  for (Page_Type& t : types)
    if (!t.track_point) t.style = styles[k++];
}

Page_Builder::Page_Builder(std::string title) { page_.title = std::move(title); }

// Only the last track is compared, so an observer that returns after another one starts a second
// track. Rows without a position leave no trace, not even in the track's lowest id.
void Page_Builder::Add(const Event_Row& p) {
  if (!Has_Position(p)) return;
  if (page_.tracks.empty() || p.observer != page_.tracks.back().observer) {
    page_.tracks.push_back({p.observer, "", page_.time.size(), 0});
    first_ids_.push_back(p.id);
  }
  ++page_.tracks.back().count;
  first_ids_.back() = std::min(first_ids_.back(), p.id);
  std::string type = Type_Label(p);
  // The size is taken before the push, so it is the index a new type will get; for a known label
  // emplace keeps the index already stored.
  auto [at, added] = type_index_.emplace(type, page_.types.size());
  if (added) page_.types.push_back(Page_Type{type, Is_Track_Point(p)});
  if (!Is_Track_Point(p)) {
    // A name that merely repeats the fix's time counts as no name.
    bool named = !p.name.empty() && p.name != Iso_Time(p.gmt);
    // The marker's fix index is the current column length, so this must run before the pushes
    // below.
    page_.markers.push_back({page_.time.size(), at->second, named ? p.name : ""});
  }
  fix_types_.push_back(static_cast<std::uint16_t>(at->second));
  page_.time.push_back(Unix_Seconds(p.gmt));
  page_.latitude.push_back(p.latitude);
  page_.longitude.push_back(p.longitude);
  // An infinite speed becomes NaN, leaving one value for an unknown speed.
  page_.speed.push_back(std::isfinite(p.speed) ? p.speed : NAN);
  page_.altitude.push_back(static_cast<float>(p.altitude));
  page_.has_altitude = page_.has_altitude || std::isfinite(p.altitude);
}

void Page_Builder::Order_Tracks() {
  std::vector<std::size_t> order(page_.tracks.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Tracks go by their lowest id, and stability keeps equal ids in order of arrival.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return first_ids_[a] < first_ids_[b]; });
  if (std::is_sorted(order.begin(), order.end())) return;
  // The fixes track after track in the new order; each old position's new one.
  std::vector<std::size_t> moved_to(page_.time.size());
  std::vector<Page_Track> tracks;
  std::size_t next = 0;
  // With tracks of 2 and 3 fixes whose lowest ids are 7 and 3, the second goes first and moved_to
  // becomes 3, 4, 0, 1, 2.
  for (std::size_t t : order) {
    Page_Track track = page_.tracks[t];
    for (std::size_t i = 0; i < track.count; ++i) moved_to[track.first + i] = next + i;
    track.first = next;
    next += track.count;
    tracks.push_back(std::move(track));
  }
  // Every column must still hold one value per fix here, which is why Finish drops an unused
  // altitude column only afterwards.
  auto permute = [&](auto& column) {
    std::remove_reference_t<decltype(column)> ordered(column.size());
    for (std::size_t i = 0; i < column.size(); ++i) ordered[moved_to[i]] = column[i];
    column = std::move(ordered);
  };
  permute(page_.time);
  permute(page_.latitude);
  permute(page_.longitude);
  permute(page_.speed);
  permute(page_.altitude);
  permute(fix_types_);
  page_.tracks = std::move(tracks);
  // The types in the order their first fix now comes, the markers in their fixes' order.
  std::vector<std::size_t> type_moved_to(page_.types.size(), page_.types.size());
  std::vector<Page_Type> types;
  // The old type count marks a type not placed yet. Each type was added along with a fix, so none
  // is lost.
  for (std::uint16_t type : fix_types_)
    if (type_moved_to[type] == page_.types.size()) {
      type_moved_to[type] = types.size();
      types.push_back(page_.types[type]);
    }
  page_.types = std::move(types);
  for (Page_Marker& m : page_.markers) {
    m.fix = moved_to[m.fix];
    m.type = type_moved_to[m.type];
  }
  std::stable_sort(page_.markers.begin(), page_.markers.end(),
                   [](const Page_Marker& a, const Page_Marker& b) { return a.fix < b.fix; });
}

Page_Data Page_Builder::Finish() {
  Order_Tracks();
  std::vector<std::uint16_t>().swap(fix_types_);
  std::vector<std::string> observers;
  for (const Page_Track& t : page_.tracks) observers.push_back(t.observer);
  std::vector<std::string> colours = Observer_Colours(observers);
  for (std::size_t i = 0; i < page_.tracks.size(); ++i) page_.tracks[i].colour = colours[i];
  Style_Types(page_.types);
  // A page that shows no altitude carries none.
  if (!page_.has_altitude) std::vector<float>().swap(page_.altitude);
  return std::move(page_);
}

Page_Data Page_From_Events(const std::vector<Event_Row>& rows, std::string title) {
  Page_Builder page(std::move(title));
  // Tracks_Of supplies the points track by track, the grouping Add relies on.
  for (const Track& t : Tracks_Of(rows))
    for (const Event_Row* p : t.points) page.Add(*p);
  return page.Finish();
}

Page_Data Page_From_Source(Event_Source& events, std::string title) {
  Page_Builder page(std::move(title));
  events.Each_Row(Row_Order::Track, [&](const Event_Row& row) { page.Add(row); });
  return page.Finish();
}

// Applies the same rule for names as Add, so a fix is labelled alike live and in a built page.
// Colour and style come from the caller.
std::string Live_Fix_Json(const Event_Row& row, const std::string& colour, const Page_Type& type) {
  bool named = !row.name.empty() && row.name != Iso_Time(row.gmt);
  return "{\"id\":" + std::to_string(row.id) + ",\"observer\":" + Json_Quoted(row.observer) +
         ",\"colour\":" + Json_Quoted(colour) + ",\"t\":" + Json_Number(Unix_Seconds(row.gmt)) +
         ",\"lat\":" + Json_Number(row.latitude) + ",\"lon\":" + Json_Number(row.longitude) +
         ",\"speed\":" + Json_Number(row.speed) + ",\"alt\":" + Json_Number(row.altitude) +
         ",\"name\":" + Json_Quoted(named ? row.name : "") +
         ",\"type\":{\"name\":" + Json_Quoted(type.name) +
         ",\"track_point\":" + (type.track_point ? "true" : "false") +
         ",\"fill\":" + Json_Quoted(type.style.fill) + ",\"shape\":\"" +
         Shape_Name(type.style.shape) + "\"}}";
}

}  // namespace morvek::tool
