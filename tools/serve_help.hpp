#pragma once
// What `morvek serve` says of itself: the same words from the command (in morvek-serve)
// and from its launcher (in morvek).

namespace morvek::tool {

inline constexpr const char* Serve_Summary =
    "the map page of a database, live, from a small web server";

inline constexpr const char* Serve_Help =
    "usage: morvek serve --db FILE [--listen ADDRESS:PORT] [--observer PATTERN] [--from DATE]\n"
    "                    [--to DATE] [--type N] [--regions FILE.geojson] [--tiles FILE]\n"
    "\n"
    "Serves the page of `morvek view` for the database FILE, live: events that `morvek\n"
    "record` or any host saves into the database while the page is open appear on it\n"
    "within a second, and a marker shows where each observer is now. The server only\n"
    "reads the database. Its address goes to standard output; Ctrl-C stops it.\n"
    "\n"
    "  --listen A:P   the address to listen on (default 127.0.0.1:8080, this machine\n"
    "                 only; port 0 takes a free port; [::1]:P for IPv6). On a loopback\n"
    "                 address only requests addressed to it by name are answered.\n"
    "  --observer, --from, --to, --type, --regions, --tiles   as for `morvek view`\n";

}  // namespace morvek::tool
