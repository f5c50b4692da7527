#include "event_selection.hpp"

#include <cmath>
#include <limits>
#include <map>

#include "database_file.hpp"
#include "morvek/error.hpp"
#include "morvek/time.hpp"

namespace morvek::tool {
namespace {

// The first and the last second of the library's dates: an open end of the time window.
double Earliest() { return Serial_From_Civil({First_Year, 1, 1, 0, 0, 0, 0}); }
double Latest() { return Serial_From_Civil({Last_Year, 12, 31, 23, 59, 59, 0}); }

std::optional<double> Date_Option(const Command_Line& line, std::string_view name,
                                  bool end_of_day) {
  std::optional<std::string> text = line.Value(name);
  if (!text) return std::nullopt;
  std::optional<Iso_8601_Time> time = Parse_Iso_8601(*text);
  if (!time)
    throw Usage_Error("bad " + std::string(name) + " value \"" + *text +
                      "\": not a date (YYYY-MM-DD or YYYY-MM-DDTHH:MM:SS, UTC)");
  if (!time->has_time && end_of_day) time->serial += 86399.0 / 86400.0;
  return time->serial;
}

}  // namespace

const std::vector<Accepted_Option>& Filter_Options() {
  static const std::vector<Accepted_Option> options = {{"--observer", Takes_Value},
                                                       {"--from", Takes_Value},
                                                       {"--to", Takes_Value},
                                                       {"--type", Takes_Value}};
  return options;
}

Event_Filter Parse_Event_Filter(const Command_Line& line) {
  Event_Filter filter;
  filter.observer = line.Value_Or("--observer", "%");
  filter.from = Date_Option(line, "--from", false);
  filter.to = Date_Option(line, "--to", true);
  if (filter.from && filter.to && *filter.from > *filter.to)
    throw Usage_Error("--from " + line.Value_Or("--from", "") + " is after --to " +
                      line.Value_Or("--to", ""));
  if (line.Has("--type"))
    filter.type = static_cast<std::int16_t>(line.Whole_Number("--type", 0, -32768, 32767));
  return filter;
}

void Row_Converter::Fill(const Geocoded_Event& event, Event_Row& row) {
  row.id = event.Id();
  row.name = event.Name();
  row.observer = event.Observer();
  row.notes = event.Notes();
  row.type = event.Event_Type();
  auto known = type_names_.find(row.type);
  if (known == type_names_.end())
    known = type_names_.emplace(row.type, Event_Type_Name(row.type)).first;
  row.type_name = known->second;
  const Event_Row blank;
  row.gmt = blank.gmt;
  row.latitude = blank.latitude;
  row.longitude = blank.longitude;
  row.speed = blank.speed;
  row.direction = blank.direction;
  row.locked = blank.locked;
  row.fix = blank.fix;
  row.altitude = blank.altitude;
  if (const std::shared_ptr<GPS_Reading>& r = event.GPS()) {
    row.gmt = r->GMT();
    row.latitude = r->Latitude();
    row.longitude = r->Longitude();
    row.speed = r->Speed();
    row.direction = r->Direction();
    row.locked = r->Locked();
    row.fix = r->As_Fix();
    row.altitude = row.fix.extras.altitude.value_or(std::numeric_limits<double>::quiet_NaN());
  }
}

std::vector<Event_Row> Rows_Of(Geocoded_EventSet& set) {
  std::vector<Event_Row> rows;
  Row_Converter converter;
  rows.reserve(static_cast<std::size_t>(set.Count()));
  for (const std::shared_ptr<Geocoded_Event>& event : set) {
    Event_Row row;
    converter.Fill(*event, row);
    rows.push_back(std::move(row));
  }
  return rows;
}

Event_Query Query_Of(const Event_Filter& filter, Event_Order order) {
  Event_Query query;
  query.observer = filter.observer;
  if (filter.from || filter.to) {
    query.from = filter.from.value_or(Earliest());
    query.to = filter.to.value_or(Latest());
  }
  query.event_type = filter.type;
  query.order = order;
  return query;
}

Selected_Events Select_Events_After(std::int64_t id, std::size_t most) {
  Selected_Events selected{Geocoded_EventSet::Create(), {}};
  // Both numbers are the command's own, never outside text.
  selected.set->Load_from_SQL("SELECT * FROM GEOCODED_EVENTS WHERE GEOCODED_EVENT_ID > " +
                              std::to_string(id) + " ORDER BY GEOCODED_EVENT_ID LIMIT " +
                              std::to_string(most));
  selected.rows = Rows_Of(*selected.set);
  return selected;
}

bool Like_Matches(std::string_view pattern, std::string_view text) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  // Greedy matching with one remembered "%" (as SQL LIKE, without an escape character).
  std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '%') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && (pattern[p] == '_' || lower(pattern[p]) == lower(text[t]))) {
      if (pattern[p] == '_') {
        // "_" is one character: skip a whole UTF-8 sequence.
        ++t;
        while (t < text.size() && (static_cast<unsigned char>(text[t]) & 0xC0) == 0x80) ++t;
        ++p;
      } else {
        ++p;
        ++t;
      }
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '%') ++p;
  return p == pattern.size();
}

bool Filter_Matches(const Event_Filter& filter, const Event_Row& row) {
  if (filter.type && row.type != *filter.type) return false;
  if (filter.from && !(row.gmt >= *filter.from)) return false;
  if (filter.to && !(row.gmt <= *filter.to)) return false;
  return Like_Matches(filter.observer, row.observer);
}

Selected_Events Select_Events(const Event_Filter& filter) {
  Selected_Events selected{Geocoded_EventSet::Create(), {}};
  if (filter.from || filter.to) {
    selected.set->Load_by_Filter(filter.from.value_or(Earliest()), filter.to.value_or(Latest()),
                                 filter.observer);
  } else {
    selected.set->Load_All_for_Observer(filter.observer);
  }
  if (filter.type) {
    auto of_type = Geocoded_EventSet::Create();
    for (const std::shared_ptr<Geocoded_Event>& event : *selected.set)
      if (event && event->Event_Type() == *filter.type) of_type->Add(event);
    selected.set = of_type;
  }
  selected.rows = Rows_Of(*selected.set);
  return selected;
}

bool Has_Position(const Event_Row& row) {
  return std::isfinite(row.latitude) && std::isfinite(row.longitude) &&
         std::fabs(row.latitude) <= 90 && std::fabs(row.longitude) <= 180;
}

bool Is_Track_Point(const Event_Row& row) {
  return row.type_name == "Track point" || (row.type_name.empty() && row.type == 1);
}

}  // namespace morvek::tool
