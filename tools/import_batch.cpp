#include "import_batch.hpp"

#include <optional>

#include "command_line.hpp"
#include "interrupts.hpp"
#include "morvek/database.hpp"
#include "morvek/error.hpp"

namespace morvek::tool {

void Save_All_Or_None(const std::vector<Log_Fixes>& logs, Status_Line& progress,
                      const std::vector<std::shared_ptr<Geocoded_Event>>& also) {
  Interrupts interrupts;
  std::size_t count = 0;
  for (const Log_Fixes& log : logs) count += log.fixes.size();
  const std::string total = std::to_string(count);
  std::optional<Batch_Scope> batch;
  try {
    batch.emplace();
  } catch (const Error& e) {
    throw Failure("cannot start the import: " + e.Description());
  }
  std::size_t i = 0;
  for (const Log_Fixes& log : logs) {
    for (const Fix& fix : log.fixes) {
      if (Interrupts::Requested()) {
        progress.Finish();
        throw Failure("interrupted; nothing was imported");
      }
      auto saved = Event_For(fix, log.event);
      ++i;
      try {
        saved->Save();
      } catch (const Error& e) {
        progress.Finish();
        throw Failure("cannot save event " + std::to_string(i) + " of " + total + ": " +
                      e.Description() + "; nothing was imported");
      }
      progress.Update("import: " + std::to_string(i) + " of " + total + " events");
    }
  }
  for (std::size_t i = 0; i < also.size(); ++i) {
    try {
      also[i]->Save();
    } catch (const Error& e) {
      progress.Finish();
      throw Failure("cannot save geofence event " + std::to_string(i + 1) + " of " +
                    std::to_string(also.size()) + ": " + e.Description() +
                    "; nothing was imported");
    }
  }
  try {
    batch->Commit();
  } catch (const Error& e) {
    progress.Finish();
    throw Failure("cannot commit the import: " + e.Description() + "; nothing was imported");
  }
  progress.Show("import: " + total + " of " + total + " events");
  progress.Finish();
}

}  // namespace morvek::tool
