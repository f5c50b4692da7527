/*
 * Reads geofence regions from GeoJSON text and finds or creates the event types for geofence
 * events. Read_Region_File loads the whole input through Read_All and hands it to the region
 * parser, turning a parse error into a Failure that names the source. The database functions open
 * their own connection to the database already chosen for the thread, so Use_Database has to run
 * first.
 */
#include "fence_regions.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "command_line.hpp"
#include "database_file.hpp"
#include "morvek/database.hpp"
#include "morvek/error.hpp"
#include "morvek/event_type.hpp"

namespace morvek::tool {
namespace {

// 64 times 2^20 is 67,108,864 bytes; an input of exactly that size is still accepted.
constexpr std::size_t kMaxBytes = 64u << 20;

std::string Read_All(const std::string& path) {
  const bool stdin_input = path == "-";
  const std::string name = stdin_input ? "standard input" : path;
  const int fd = stdin_input ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw Failure("cannot read " + name + ": " + std::strerror(errno));
  std::string text;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A signal that interrupts the read before data arrived is no error; the read is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // close may overwrite errno, so the read's error is saved first.
      const int error = errno;
      if (!stdin_input) ::close(fd);
      throw Failure("cannot read " + name + ": " + std::strerror(error));
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    if (text.size() > kMaxBytes) {
      if (!stdin_input) ::close(fd);
      throw Failure(name + " is larger than 64 MiB");
    }
  }
  if (!stdin_input) ::close(fd);
  return text;
}

// These texts are both the key that Fence_Event_Type searches for and the name it inserts, so a
// changed text no longer matches existing rows and adds a new type. They go into SQL between
// single quotes and must hold none themselves.
const char* Type_Name(Geofence_Event_Kind kind) {
  switch (kind) {
    case Geofence_Enter:
      return "Geofence enter";
    case Geofence_Exit:
      return "Geofence exit";
    case Geofence_Dwell:
      return "Geofence dwell";
  }
  return "";
}

}  // namespace

std::vector<std::shared_ptr<Geofence_Region>> Read_Region_File(const std::string& path) {
  const std::string text = Read_All(path);
  try {
    return Geofence_Region::All_From_GeoJSON(text);
  } catch (const Error& e) {
    throw Failure((path == "-" ? std::string("standard input") : path) + ": " + e.Description());
  }
}

void Require_Region_Table(const std::string& database) {
  try {
    Object_Ref connection = Create_Object("Morvek.Connection");
    connection.Call("Open", {Variant(Database::Create()->ConnectionString())});
    // The condition yields no rows, but the table still has to exist for the query to open, so a
    // missing table shows as an Error.
    Create_Object("Morvek.Recordset")
        .Call("Open", {Variant("SELECT * FROM GEOFENCE_REGIONS WHERE 1 = 0"), Variant(connection)});
    connection.Call("Close");
  } catch (const Error& e) {
    throw Failure(Database_Name(database) +
                  " has no table GEOFENCE_REGIONS (schema version 3; morvek db upgrade adds it): " +
                  e.Description());
  }
}

std::int16_t Fence_Event_Type(Geofence_Event_Kind kind) {
  // The types, by name; the next free numbers for those missing.
  Object_Ref connection = Create_Object("Morvek.Connection");
  connection.Call("Open", {Variant(Database::Create()->ConnectionString())});
  Object_Ref rows = Create_Object("Morvek.Recordset");
  rows.Call("Open",
            {Variant("SELECT * FROM EVENT_TYPES ORDER BY EVENT_TYPE_ID"), Variant(connection)});
  auto type = Event_Type::Create();
  int highest = 0;
  for (; !rows.Get("EOF").To_Boolean(); rows.Call("MoveNext")) {
    type->Load_from_Recordset(rows);
    const int id = rows.Get("Fields")
                       .To_Object()
                       .Call("Item", {Variant("EVENT_TYPE_ID")})
                       .To_Object()
                       .Get("Value")
                       .To_Long();
    if (type->Name() == Type_Name(kind)) {
      rows.Call("Close");
      connection.Call("Close");
      return static_cast<std::int16_t>(id);
    }
    // If no name matches, identifiers 1, 2 and 7 lead to 8: gaps are not filled, and an empty
    // table gives 1.
    highest = std::max(highest, id);
  }
  rows.Call("Close");
  connection.Call("Close");
  // The result is a signed 16-bit number, so 32767 is the last identifier that can be handed out.
  if (highest >= 32767)
    throw Failure("no event type number is free for \"" + std::string(Type_Name(kind)) + "\"");
  const int id = highest + 1;
  Run_In_One_Transaction(
      {"INSERT INTO EVENT_TYPES (EVENT_TYPE_ID, NAME, EVENT_CATEGORY_ID, ICON) VALUES (" +
       std::to_string(id) + ", '" + Type_Name(kind) + "', 3, 'fence.ico')"});
  return static_cast<std::int16_t>(id);
}

}  // namespace morvek::tool
