#pragma once
// What `serve --ingest` and `--ingest-nmea` run beside the page: the field units, the
// group-commit writer, and a listener for each protocol, on addresses of their own.

#include <memory>
#include <optional>
#include <string>

#include "command_line.hpp"
#include "http_listener.hpp"
#include "ingest_http.hpp"
#include "nmea_ingest.hpp"
#include "position_writer.hpp"
#include "unit_registry.hpp"

namespace morvek::tool {

struct Ingest_Options {
  std::optional<Listen_Address> http, nmea;
  int event_type = 1;
  Unit_Limits limits;
  std::size_t most_connections = 256;  // HTTP connections served at once; NMEA ones too
};

// The options of the ingest, to add to serve's own, and their values. "--ingest PORT"
// alone listens on the loopback address.
const std::vector<Accepted_Option>& Ingest_Option_List();
Ingest_Options Parse_Ingest_Options(const Command_Line& line);

class Ingest_Service {
 public:
  // Opens the database (its field units, a connection for the writer) and binds the
  // addresses; Failure when any of it cannot be done.
  Ingest_Service(const std::string& database, const Ingest_Options& options);
  ~Ingest_Service();
  Ingest_Service(const Ingest_Service&) = delete;
  Ingest_Service& operator=(const Ingest_Service&) = delete;

  void Start();
  // Stops the listeners, writes the positions that wait, and says what was received.
  void Stop();

 private:
  Ingest_Options options_;
  std::unique_ptr<Unit_Registry> units_;
  std::unique_ptr<Position_Writer> writer_;
  Ingest_Tally tally_;
  std::unique_ptr<Http_Listener> http_;
  std::unique_ptr<Nmea_Ingest> nmea_;
  bool stopped_ = false;
};

}  // namespace morvek::tool
