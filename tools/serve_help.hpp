#pragma once
// What `morvek serve` says of itself: the same words from the command (in morvek-serve)
// and from its launcher (in morvek).

namespace morvek::tool {

inline constexpr const char* Serve_Summary =
    "the map page of a database, live, from a small web server";

inline constexpr const char* Serve_Help =
    "usage: morvek serve --db FILE [--listen ADDRESS:PORT] [--observer PATTERN] [--from DATE]\n"
    "                    [--to DATE] [--type N] [--regions FILE.geojson] [--tiles FILE]\n"
    "                    [--ingest [ADDRESS:]PORT] [--ingest-nmea [ADDRESS:]PORT]\n"
    "                    [--ingest-type N] [--unit-rate R] [--unit-open N]\n"
    "                    [--ingest-connections N]\n"
    "\n"
    "Serves the page of `morvek view` for the database FILE, live: events that `morvek\n"
    "record` or any host saves into the database while the page is open appear on it\n"
    "within a second, and a marker shows where each observer is now. The page only\n"
    "reads the database. Its address goes to standard output; Ctrl-C stops it.\n"
    "\n"
    "  --listen A:P   the address to listen on (default 127.0.0.1:8080, this machine\n"
    "                 only; port 0 takes a free port; [::1]:P for IPv6). On a loopback\n"
    "                 address only requests addressed to it by name are answered.\n"
    "  --observer, --from, --to, --type, --regions, --tiles   as for `morvek view`\n"
    "\n"
    "Positions from field units (the units of `morvek units`), each saved as an event of\n"
    "the unit's observer with its reading, and acknowledged only once it is on disk:\n"
    "  --ingest A:P   HTTP from phone apps: OsmAnd and Traccar Client (GET or POST, query\n"
    "                 or form fields id, lat, lon, timestamp, speed, bearing, altitude,\n"
    "                 accuracy, hdop, batt; or Traccar's JSON body) and OwnTracks (its\n"
    "                 JSON). The token goes in the token parameter, an Authorization:\n"
    "                 Bearer header or (OwnTracks) the password. A PORT alone listens\n"
    "                 on 127.0.0.1.\n"
    "  --ingest-nmea A:P   NMEA sentences over TCP, after a first line with the token\n"
    "                 (or \"$PGID,TOKEN\"); each locked fix is a position.\n"
    "  --ingest-type N     the event type of positions that name none (default 1)\n"
    "  --unit-rate R  positions a second one unit may send on average, 10 times that at\n"
    "                 once (default 10); more are refused with status 429\n"
    "  --unit-open N  requests or NMEA connections of one unit open at once (default 4)\n"
    "  --ingest-connections N   connections served at once per protocol (default 256)\n"
    "Several servers may share one PostgreSQL database; each applies the limits itself.\n";

}  // namespace morvek::tool
