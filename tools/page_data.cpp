#include "page_data.hpp"

#include <cmath>
#include <map>

#include "morvek/text.hpp"
#include "morvek/time.hpp"
#include "track_geometry.hpp"
#include "value_text.hpp"

namespace morvek::tool {
namespace {

std::string Json_Quoted(std::string_view text) { return "\"" + Json_String(text) + "\""; }

std::string Type_Name_Of(const Event_Row& row) {
  return row.type_name.empty() ? "type " + std::to_string(row.type) : row.type_name;
}

std::string Json_Number(double value) {
  if (!std::isfinite(value)) return "null";
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

}  // namespace

double Unix_Seconds(double serial) {
  // Rounded to the millisecond: a date serial carries no finer time.
  return std::round((serial - Unix_Epoch_Serial) * 86400000.0) / 1000.0;
}

void Style_Types(std::vector<Page_Type>& types) {
  std::vector<std::string> names;
  for (const Page_Type& t : types)
    if (!t.track_point) names.push_back(t.name);
  std::vector<Type_Style> styles = Type_Styles(names);
  std::size_t k = 0;
  for (Page_Type& t : types)
    if (!t.track_point) t.style = styles[k++];
}

Page_Data Page_From_Events(const std::vector<Event_Row>& rows, std::string title) {
  Page_Data page;
  page.title = std::move(title);
  std::vector<Track> tracks = Tracks_Of(rows);
  std::vector<std::string> observers;
  for (const Track& t : tracks) observers.push_back(t.observer);
  std::vector<std::string> colours = Observer_Colours(observers);
  std::map<std::string, std::size_t> type_index;
  std::size_t total = 0;
  for (const Track& t : tracks) total += t.points.size();
  page.time.reserve(total);
  page.latitude.reserve(total);
  page.longitude.reserve(total);
  page.speed.reserve(total);
  page.altitude.reserve(total);
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    page.tracks.push_back(
        {tracks[i].observer, colours[i], page.time.size(), tracks[i].points.size()});
    for (const Event_Row* p : tracks[i].points) {
      std::string type = Type_Name_Of(*p);
      auto [at, added] = type_index.emplace(type, page.types.size());
      if (added) page.types.push_back(Page_Type{type, Is_Track_Point(*p)});
      if (!Is_Track_Point(*p)) {
        bool named = !p->name.empty() && p->name != Iso_Time(p->gmt);
        page.markers.push_back({page.time.size(), at->second, named ? p->name : ""});
      }
      page.time.push_back(Unix_Seconds(p->gmt));
      page.latitude.push_back(p->latitude);
      page.longitude.push_back(p->longitude);
      page.speed.push_back(std::isfinite(p->speed) ? p->speed : NAN);
      page.altitude.push_back(static_cast<float>(p->altitude));
      page.has_altitude = page.has_altitude || std::isfinite(p->altitude);
    }
  }
  Style_Types(page.types);
  return page;
}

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
