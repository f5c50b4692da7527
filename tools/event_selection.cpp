/*
 * Turns command-line options into an event filter and applies it, giving the chosen events both as
 * a set and as flat rows. Select_Events loads by observer pattern and time window, then tests in
 * memory what the loader was not asked for; Query_Of puts the same filter into a cursor query, and
 * Filter_Matches tests a row already at hand. Row_Converter builds the rows for both selecting
 * functions, so type names and absent readings come out alike. Events that do not load are listed
 * as skipped and do not end the selection.
 */
#include "event_selection.hpp"

#include <algorithm>
#include <climits>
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
  // A bare date as the upper end takes in its day up to 23:59:59, which is 86399/86400 of a day
  // after midnight; a time that was written out stays as it is.
  if (!time->has_time && end_of_day) time->serial += 86399.0 / 86400.0;
  return time->serial;
}

}  // namespace

const std::vector<Accepted_Option>& Filter_Options() {
  static const std::vector<Accepted_Option> options = {{"--observer", Takes_Value},
                                                       {"--observer-exact", Takes_Value},
                                                       {"--from", Takes_Value},
                                                       {"--to", Takes_Value},
                                                       {"--type", Takes_Value}};
  return options;
}

Event_Filter Parse_Event_Filter(const Command_Line& line) {
  Event_Filter filter;
  if (line.Has("--observer") && line.Has("--observer-exact"))
    throw Usage_Error("give --observer or --observer-exact, not both");
  filter.observer = line.Value_Or("--observer", "%");
  if (filter.observer.empty())
    throw Usage_Error(
        "--observer must not be empty: % selects every observer, --observer-exact \"\" the "
        "events without one");
  // An exact name replaces the "%" default set above and may be empty, which selects the events
  // without an observer.
  if (std::optional<std::string> exact = line.Value("--observer-exact")) {
    filter.observer = *exact;
    filter.observer_exact = true;
  }
  filter.from = Date_Option(line, "--from", false);
  filter.to = Date_Option(line, "--to", true);
  // Compared after the end-of-day shift, so the same bare date for both options is a valid window
  // of one day.
  if (filter.from && filter.to && *filter.from > *filter.to)
    throw Usage_Error("--from " + line.Value_Or("--from", "") + " is after --to " +
                      line.Value_Or("--to", ""));
  if (line.Has("--type"))
    filter.type = static_cast<std::int16_t>(
        line.Whole_Number("--type", 0, Lowest_Event_Type, Highest_Event_Type));
  return filter;
}

Observer_Selection Observers_Of(const Event_Filter& filter) {
  return Observer_Selection{filter.observer, filter.observer_exact};
}

void Require_Filter_Type(const Event_Filter& filter) {
  if (filter.type) Require_Event_Type(*filter.type);
}

void Row_Converter::Fill(const Geocoded_Event& event, Event_Row& row) {
  row.id = event.Id();
  row.name = event.Name();
  row.observer = event.Observer();
  row.notes = event.Notes();
  row.type = event.Event_Type();
  // Each distinct type is looked up once per converter, and later rows reuse the stored name.
  auto known = type_names_.find(row.type);
  if (known == type_names_.end())
    known = type_names_.emplace(row.type, Event_Type_Name(row.type)).first;
  row.type_name = known->second;
  // The caller may pass a row that was filled before: without this reset, an event that has no
  // reading would keep the position of the previous one.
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
    // NaN marks a reading without an altitude, so 0 remains a real height.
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
  query.observer = Observers_Of(filter).Database_Pattern();
  // One given end is enough to set both, the open one taking the limit of the library's dates;
  // with neither, the query has no time window.
  if (filter.from || filter.to) {
    query.from = filter.from.value_or(Earliest());
    query.to = filter.to.value_or(Latest());
  }
  query.event_type = filter.type;
  query.order = order;
  return query;
}

Selected_Events Select_Events_After(std::int64_t id, std::size_t most) {
  // Clamped before the cast: an id of 3000000000 becomes 2147483647 and does not wrap to a
  // negative number, which would start again from the first event.
  Loaded_Events loaded =
      Load_Events_After(static_cast<std::int32_t>(std::min<std::int64_t>(id, INT32_MAX)),
                        static_cast<std::int32_t>(std::min<std::size_t>(most, INT32_MAX)));
  Selected_Events selected{loaded.set, Rows_Of(*loaded.set), std::move(loaded.skipped)};
  return selected;
}

bool Filter_Matches(const Event_Filter& filter, const Event_Row& row) {
  if (filter.type && row.type != *filter.type) return false;
  // The negated form also rejects a NaN GMT, since every comparison with NaN is false; row.gmt <
  // *filter.from would let it through.
  if (filter.from && !(row.gmt >= *filter.from)) return false;
  if (filter.to && !(row.gmt <= *filter.to)) return false;
  return Observers_Of(filter).Matches(row.observer, Like_Ignores_Ascii_Case());
}

Selected_Events Select_Events(const Event_Filter& filter) {
  Selected_Events selected{Geocoded_EventSet::Create(), {}, {}};
  std::optional<double> from = filter.from, to = filter.to;
  if (from || to) {
    from = from.value_or(Earliest());
    to = to.value_or(Latest());
  }
  const Observer_Selection observers = Observers_Of(filter);
  Loaded_Events loaded = Load_Events(observers.Database_Pattern(), from, to);
  selected.skipped = std::move(loaded.skipped);
  // The database pattern can select more than the filter means, so the observer is compared again
  // below when the selection narrows it.
  const bool narrow = observers.Narrows(), ignore_case = Like_Ignores_Ascii_Case();
  for (const std::shared_ptr<Geocoded_Event>& event : *loaded.set) {
    if (!event || (filter.type && event->Event_Type() != *filter.type)) continue;
    if (narrow && !observers.Matches(event->Observer(), ignore_case)) continue;
    // Tested after type and observer, so an event those reject is not reported as left out for its
    // GMT.
    if (std::optional<Skipped_Row> unwritable = Unwritable(*event)) {
      selected.skipped.push_back(std::move(*unwritable));
      continue;
    }
    selected.set->Add(event);
  }
  // The loader's skipped rows come first and the unwritable ones were appended behind them;
  // sorting puts both kinds in one sequence by event.
  std::stable_sort(
      selected.skipped.begin(), selected.skipped.end(),
      [](const Skipped_Row& a, const Skipped_Row& b) { return a.event_id < b.event_id; });
  selected.rows = Rows_Of(*selected.set);
  return selected;
}

bool Has_Position(const Event_Row& row) {
  return std::isfinite(row.latitude) && std::isfinite(row.longitude) &&
         std::fabs(row.latitude) <= 90 && std::fabs(row.longitude) <= 180;
}

bool Is_Track_Point(const Event_Row& row) {
  // The name decides: type 1 under another name is no track point, and the number counts only when
  // the type has no name.
  return row.type_name == "Track point" || (row.type_name.empty() && row.type == 1);
}

std::string Type_Label(const Event_Row& row) {
  return row.type_name.empty() ? "type " + std::to_string(row.type) : row.type_name;
}

}  // namespace morvek::tool
