#include "import_batch.hpp"

#include <cstdint>

#include "command_line.hpp"
#include "database_file.hpp"
#include "interrupts.hpp"
#include "morvek/error.hpp"

namespace morvek::tool {
namespace {

// The rows one import wrote, by table.
struct Written_Rows {
  std::vector<std::int32_t> events, readings;
};

// DELETE statements for the rows, a few hundred identifiers each.
void Add_Deletes(std::vector<std::string>& statements, const char* table, const char* column,
                 const std::vector<std::int32_t>& ids) {
  constexpr std::size_t Per_Statement = 500;
  for (std::size_t at = 0; at < ids.size(); at += Per_Statement) {
    std::string sql = std::string("DELETE FROM ") + table + " WHERE " + column + " IN (";
    for (std::size_t i = at; i < ids.size() && i < at + Per_Statement; ++i)
      sql += (i == at ? "" : ",") + std::to_string(ids[i]);
    statements.push_back(sql + ")");
  }
}

// Deletes what the import wrote; the text says what is left when even that fails.
std::string Undo(const Written_Rows& rows) {
  if (rows.events.empty() && rows.readings.empty()) return "nothing was imported";
  std::vector<std::string> statements;
  Add_Deletes(statements, "GEOCODED_EVENTS", "GEOCODED_EVENT_ID", rows.events);
  Add_Deletes(statements, "GPS_READINGS", "GPS_READING_ID", rows.readings);
  try {
    Run_In_One_Transaction(statements);
    return "nothing was imported";
  } catch (const Error& e) {
    return std::to_string(rows.events.size()) + " events of this import stay in the database (" +
           "removing them failed: " + e.Description() + ")";
  }
}

}  // namespace

void Save_All_Or_None(const std::vector<Fix>& fixes, const Event_Template& event,
                      Status_Line& progress) {
  Interrupts interrupts;
  Written_Rows rows;
  rows.events.reserve(fixes.size());
  rows.readings.reserve(fixes.size());
  const std::string total = std::to_string(fixes.size());
  for (std::size_t i = 0; i < fixes.size(); ++i) {
    if (Interrupts::Requested()) {
      progress.Finish();
      throw Failure("interrupted; " + Undo(rows));
    }
    auto saved = Event_For(fixes[i], event);
    try {
      saved->Save();
    } catch (const Error& e) {
      // The reading may have been written before its event failed.
      if (saved->GPS() && saved->GPS()->Id() != -1) rows.readings.push_back(saved->GPS()->Id());
      progress.Finish();
      throw Failure("cannot save event " + std::to_string(i + 1) + " of " + total + ": " +
                    e.Description() + "; " + Undo(rows));
    }
    rows.events.push_back(saved->Id());
    rows.readings.push_back(saved->GPS()->Id());
    progress.Update("import: " + std::to_string(i + 1) + " of " + total + " events");
  }
  progress.Show("import: " + total + " of " + total + " events");
  progress.Finish();
}

}  // namespace morvek::tool
