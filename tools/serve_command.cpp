// morvek serve: the map page of a database, live: the page shows the events saved into
// the database while it is open (server-sent events), and where each observer is now.
// The page only reads the database; with --ingest (and --ingest-nmea) the server also
// receives positions from field units and writes them (ingest_service.hpp). This is the
// command of the program morvek-serve,
// which `morvek serve` runs in its place (serve_launcher.cpp), so that the HTTP server
// and its libraries load for `serve` alone.

#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>

#include "commands.hpp"
#include "database_file.hpp"
#include "event_selection.hpp"
#include "http_listener.hpp"
#include "ingest_service.hpp"
#include "interrupts.hpp"
#include "live_feed.hpp"
#include "page_html.hpp"
#include "page_sources.hpp"
#include "serve_help.hpp"

namespace morvek::tool {
namespace {

constexpr std::size_t Most_Streams = 32;  // pages open at once
constexpr auto Poll_Period = std::chrono::milliseconds(200);
constexpr auto Keep_Alive = std::chrono::seconds(15);

void Common_Headers(httplib::Response& response) {
  response.set_header("X-Content-Type-Options", "nosniff");
  response.set_header("Cache-Control", "no-store");
  response.set_header("Referrer-Policy", "no-referrer");
}

// The event to start a stream after: ?after=N, or the Last-Event-ID of a reconnecting
// EventSource when that is later.
std::optional<std::int64_t> Stream_Start(const httplib::Request& request) {
  std::optional<std::int64_t> after = 0;
  if (request.has_param("after"))
    after = Parse_Whole_Number(request.get_param_value("after"), 0, INT32_MAX);
  if (after && request.has_header("Last-Event-ID")) {
    std::optional<std::int64_t> last =
        Parse_Whole_Number(request.get_header_value("Last-Event-ID"), 0, INT32_MAX);
    if (last && *last > *after) after = last;
  }
  return after;
}

int Run(const Arguments& args) {
  std::vector<Accepted_Option> options = Filter_Options();
  const std::vector<Accepted_Option>& page_options = Page_Options();
  options.insert(options.end(), page_options.begin(), page_options.end());
  options.insert(options.end(), {{"--db", Takes_Value}, {"--listen", Takes_Value}});
  const std::vector<Accepted_Option>& ingest_option_list = Ingest_Option_List();
  options.insert(options.end(), ingest_option_list.begin(), ingest_option_list.end());
  Command_Line line(args, options, 0, 0);
  std::string database = line.Required("--db", "FILE");
  Event_Filter filter = Parse_Event_Filter(line);
  Listen_Address address =
      Parse_Listen_Address(line.Value_Or("--listen", "127.0.0.1:8080"), "--listen");
  const Ingest_Options ingest_options = Parse_Ingest_Options(line);

  // The first page: it checks the database and the options before the server starts,
  // and gives the feed its starting point.
  Use_Database(database);
  Require_Filter_Type(filter);
  Selected_Events first = Select_Events(filter);
  Report_Skipped("serve", first.skipped);
  Page_Data page = Page_From_Events(first.rows, "Morvek: " + Database_Name(database));
  Add_Page_Options(page, line);
  std::int64_t start = 0;
  if (!first.rows.empty()) start = first.rows.back().id;
  Selected_Events newest = Select_Events_After(start, 1);
  while (!newest.rows.empty()) {  // the selection's last event need not be the table's
    start = newest.rows.back().id;
    newest = Select_Events_After(start, 1);
  }

  Live_Feed feed;
  feed.Start_Polling(database, filter, page, start, Poll_Period);
  Http_Listener listener(Most_Streams + 8);
  std::atomic<std::size_t> streams{0};
  httplib::Server& routes = listener.Routes();
  routes.Get("/", [&](const httplib::Request&, httplib::Response& response) {
    // Each load is a snapshot of the database now; the stream carries on after it.
    Page_Data now;
    try {
      Use_Database(database);
      std::int64_t after = feed.Last_Id();
      Selected_Events events = Select_Events(filter);
      now = Page_From_Events(events.rows, page.title);
      for (const Event_Row& row : events.rows) after = std::max<std::int64_t>(after, row.id);
      now.regions = page.regions;
      now.tiles = page.tiles;
      now.live = Page_Live{"/events", after};
    } catch (const std::exception& e) {
      response.status = 503;
      response.set_content(std::string("cannot read the database: ") + e.what() + "\n",
                           "text/plain");
      return;
    }
    Common_Headers(response);
    response.set_header("Content-Security-Policy", Page_Policy(true));
    response.set_content(Page_Html(now), "text/html; charset=utf-8");
  });
  routes.Get("/events", [&](const httplib::Request& request, httplib::Response& response) {
    std::optional<std::int64_t> after = Stream_Start(request);
    if (!after) {
      response.status = 400;
      response.set_content("bad after: not an event identifier\n", "text/plain");
      return;
    }
    if (streams.fetch_add(1) >= Most_Streams) {
      streams.fetch_sub(1);
      response.status = 503;
      response.set_header("Retry-After", "10");
      response.set_content("too many pages open\n", "text/plain");
      return;
    }
    Common_Headers(response);
    auto position = std::make_shared<std::int64_t>(*after);
    response.set_chunked_content_provider(
        "text/event-stream",
        [&feed, position](std::size_t, httplib::DataSink& sink) {
          std::vector<Feed_Message> messages;
          switch (feed.Wait_After(*position, Keep_Alive, messages)) {
            case Live_Feed::Wait_Result::Messages: {
              std::string text;
              for (const Feed_Message& m : messages) {
                text += "id: " + std::to_string(m.id) + "\nevent: fix\ndata: " + m.json + "\n\n";
                *position = m.id;
              }
              return sink.write(text.data(), text.size());
            }
            case Live_Feed::Wait_Result::Timeout:
              return sink.write(": still here\n\n", 14);
            case Live_Feed::Wait_Result::Too_Old: {
              static const char reload[] = "event: reload\ndata: \n\n";
              sink.write(reload, sizeof reload - 1);
              sink.done();
              return true;
            }
            case Live_Feed::Wait_Result::Stopped:
              break;
          }
          sink.done();
          return true;
        },
        [&streams](bool) { streams.fetch_sub(1); });
  });

  std::unique_ptr<Ingest_Service> ingest;
  if (ingest_options.http || ingest_options.nmea)
    ingest = std::make_unique<Ingest_Service>(database, ingest_options);
  int port = listener.Bind(address);
  listener.Start();
  if (ingest) ingest->Start();
  Interrupts interrupts;
  std::printf("http://%s/\n", address.Text(port).c_str());
  std::fflush(stdout);
  std::fprintf(stderr, "serve: %s on http://%s/ (%zu events now); Ctrl-C stops\n",
               Database_Name(database).c_str(), address.Text(port).c_str(), first.rows.size());
  if (!address.Loopback())
    std::fprintf(stderr,
                 "serve: %s is reachable from other machines: anyone who reaches it sees the "
                 "page\n",
                 address.host.c_str());
  pollfd wake{interrupts.Wake_Fd(), POLLIN, 0};
  while (!Interrupts::Requested()) ::poll(&wake, 1, 1000);
  if (ingest) ingest->Stop();
  feed.Stop();
  listener.Stop();
  std::fprintf(stderr, "serve: stopped\n");
  return 0;
}

}  // namespace

const Command Serve_Command{"serve", Serve_Summary, Serve_Help, Run};

}  // namespace morvek::tool
