// Geocoded_EventSet loaders: by identifier, observer, event type, time window or the
// caller's query. Every outside text and date reaches the database as a bound parameter.

#include <string>

#include "morvek/geocoded_eventset.hpp"
#include "storage/record_access.hpp"

namespace morvek {
namespace {

// Rows are read in identifier order so that a set's positions are reproducible.
constexpr const char* kByObserver =
    "SELECT * FROM GEOCODED_EVENTS WHERE OBSERVER_MONIKER LIKE ?1 "
    "ORDER BY GEOCODED_EVENT_ID";

// An event's time is its reading's GMT (a REAL day serial), so the window is a numeric
// range on the joined reading; events whose reading has no row drop out of the join.
constexpr const char* kByFilter =
    "SELECT E.* FROM GEOCODED_EVENTS AS E "
    "JOIN GPS_READINGS AS R ON R.GPS_READING_ID = E.GPS_READING_ID "
    "WHERE E.OBSERVER_MONIKER LIKE ?1 AND R.GMT >= ?2 AND R.GMT <= ?3 "
    "ORDER BY E.GEOCODED_EVENT_ID";

}  // namespace

void Geocoded_EventSet::Load_from_Recordset(const Object_Ref& recordset) {
  Reset();
  while (!detail::At_End(recordset)) {
    auto event = Geocoded_Event::Create();
    event->Load_from_Recordset(recordset);
    members_.Add(Variant(Object_Ref(std::move(event))));
    detail::Move_Next(recordset);
  }
}

void Geocoded_EventSet::Load_Query(const std::string& sql, const Args& parameters) {
  detail::Read_Pattern(
      sql, [this](const Object_Ref& rs) { Load_from_Recordset(rs); }, parameters);
}

void Geocoded_EventSet::Load_from_SQL(const std::string& sql) { Load_Query(sql, {}); }

bool Geocoded_EventSet::Load_by_Id(std::int32_t id) {
  Load_from_SQL("SELECT * FROM GEOCODED_EVENTS WHERE GEOCODED_EVENT_ID = " + std::to_string(id));
  return true;
}

bool Geocoded_EventSet::Load_All_for_Observer(const std::string& observer) {
  Load_Query(kByObserver, {Variant(observer)});
  return true;
}

bool Geocoded_EventSet::Load_All_for_Event_Type(std::int16_t event_type_id) {
  Load_from_SQL("SELECT * FROM GEOCODED_EVENTS WHERE EVENT_TYPE_ID = " +
                std::to_string(event_type_id));
  return true;
}

bool Geocoded_EventSet::Load_by_Filter(double start_date, double end_date,
                                       const std::string& observer) {
  Load_Query(kByFilter, {Variant(observer), Variant(start_date), Variant(end_date)});
  return true;
}

}  // namespace morvek
