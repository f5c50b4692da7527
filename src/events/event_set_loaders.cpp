// Geocoded_EventSet loaders: by identifier, observer, event type, time window or the
// caller's query. Every outside text and date reaches the database as a bound parameter.
// The library's own loaders read the events joined to their readings in one query.

#include <exception>
#include <string>
#include <vector>

#include "events/event_queries.hpp"
#include "morvek/geocoded_eventset.hpp"
#include "storage/call_connection.hpp"
#include "storage/joined_rows.hpp"
#include "storage/record_access.hpp"

namespace morvek {

void Geocoded_EventSet::Load_from_Recordset(const Object_Ref& recordset) {
  Reset();
  while (!detail::At_End(recordset)) {
    auto event = Geocoded_Event::Create();
    event->Load_from_Recordset(recordset);
    members_.Add(Variant(Object_Ref(std::move(event))));
    detail::Move_Next(recordset);
  }
}

void Geocoded_EventSet::Load_Query(const char* sql, const char* joined_sql,
                                   const Args& parameters) {
  detail::Call_Connection call;  // the one connection of the whole load
  detail::Joined_Query joined(call.Engine(), joined_sql, parameters, "GEOCODED_EVENT_ID",
                              "GPS_READING_ID");
  if (!joined.Usable()) {
    detail::Read_Pattern(
        sql, [this](const Object_Ref& rs) { Load_from_Recordset(rs); }, parameters);
    return;
  }
  // As with a recordset read whole before any event loads: a query that fails while its
  // rows are read changes nothing, and a row that fails to load leaves the set holding
  // the events of the rows before it.
  std::vector<std::shared_ptr<Geocoded_Event>> loaded;
  std::exception_ptr row_failure;
  for (; joined.Row_Ready(); joined.Next()) {
    if (row_failure) {
      // Only whether the query completes is still of interest; a batch rolled back by
      // the failure has ended the read.
      if (detail::Current_Joint_Write() != nullptr && detail::Current_Joint_Write()->spent) break;
      continue;
    }
    auto event = Geocoded_Event::Create();
    try {
      event->Load_from_Recordset(joined.Row());
      loaded.push_back(std::move(event));
    } catch (...) {
      row_failure = std::current_exception();
    }
  }
  Reset();
  for (auto& event : loaded) members_.Add(Variant(Object_Ref(std::move(event))));
  if (row_failure) std::rethrow_exception(row_failure);
}

void Geocoded_EventSet::Load_from_SQL(const std::string& sql) {
  detail::Read_Pattern(sql, [this](const Object_Ref& rs) { Load_from_Recordset(rs); });
}

bool Geocoded_EventSet::Load_by_Id(std::int32_t id) {
  Load_Query(detail::kEventById, detail::kEventByIdJoined, {Variant(id)});
  return true;
}

bool Geocoded_EventSet::Load_All_for_Observer(const std::string& observer) {
  Load_Query(detail::kEventsByObserver, detail::kEventsByObserverJoined, {Variant(observer)});
  return true;
}

bool Geocoded_EventSet::Load_All_for_Event_Type(std::int16_t event_type_id) {
  Load_Query(detail::kEventsByType, detail::kEventsByTypeJoined, {Variant(event_type_id)});
  return true;
}

bool Geocoded_EventSet::Load_by_Filter(double start_date, double end_date,
                                       const std::string& observer) {
  Load_Query(detail::kEventsByFilter, detail::kEventsByFilterJoined,
             {Variant(observer), Variant(start_date), Variant(end_date)});
  return true;
}

}  // namespace morvek
