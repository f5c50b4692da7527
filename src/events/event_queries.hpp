#pragma once
// The library's own queries of events. Each loader has two forms: its query of the
// events, each of which then loads its reading with a query of its own, and the same
// events joined to their readings (the reading's columns after the marker column, all
// Null for an event whose reading has no row), which a load uses when it gives the same
// (joined_rows.hpp). Rows are read in identifier order so that a set's positions are
// reproducible.

namespace morvek::detail {

inline constexpr const char* kEventById =
    "SELECT * FROM GEOCODED_EVENTS WHERE GEOCODED_EVENT_ID = ?1";
inline constexpr const char* kEventByIdJoined =
    "SELECT E.*, 0 AS MORVEK_JOINED_ROW, R.* FROM GEOCODED_EVENTS AS E "
    "LEFT JOIN GPS_READINGS AS R ON R.GPS_READING_ID = E.GPS_READING_ID "
    "WHERE E.GEOCODED_EVENT_ID = ?1";

inline constexpr const char* kEventsByObserver =
    "SELECT * FROM GEOCODED_EVENTS WHERE OBSERVER_MONIKER LIKE ?1 "
    "ORDER BY GEOCODED_EVENT_ID";
inline constexpr const char* kEventsByObserverJoined =
    "SELECT E.*, 0 AS MORVEK_JOINED_ROW, R.* FROM GEOCODED_EVENTS AS E "
    "LEFT JOIN GPS_READINGS AS R ON R.GPS_READING_ID = E.GPS_READING_ID "
    "WHERE E.OBSERVER_MONIKER LIKE ?1 ORDER BY E.GEOCODED_EVENT_ID";

inline constexpr const char* kEventsByType =
    "SELECT * FROM GEOCODED_EVENTS WHERE EVENT_TYPE_ID = ?1";
inline constexpr const char* kEventsByTypeJoined =
    "SELECT E.*, 0 AS MORVEK_JOINED_ROW, R.* FROM GEOCODED_EVENTS AS E "
    "LEFT JOIN GPS_READINGS AS R ON R.GPS_READING_ID = E.GPS_READING_ID "
    "WHERE E.EVENT_TYPE_ID = ?1 ORDER BY E.GEOCODED_EVENT_ID";

// An event's time is its reading's GMT (a REAL day serial), so the window is a numeric
// range on the joined reading; events whose reading has no row drop out of the join.
inline constexpr const char* kEventsByFilter =
    "SELECT E.* FROM GEOCODED_EVENTS AS E "
    "JOIN GPS_READINGS AS R ON R.GPS_READING_ID = E.GPS_READING_ID "
    "WHERE E.OBSERVER_MONIKER LIKE ?1 AND R.GMT >= ?2 AND R.GMT <= ?3 "
    "ORDER BY E.GEOCODED_EVENT_ID";
inline constexpr const char* kEventsByFilterJoined =
    "SELECT E.*, 0 AS MORVEK_JOINED_ROW, R.* FROM GEOCODED_EVENTS AS E "
    "JOIN GPS_READINGS AS R ON R.GPS_READING_ID = E.GPS_READING_ID "
    "WHERE E.OBSERVER_MONIKER LIKE ?1 AND R.GMT >= ?2 AND R.GMT <= ?3 "
    "ORDER BY E.GEOCODED_EVENT_ID";

}  // namespace morvek::detail
