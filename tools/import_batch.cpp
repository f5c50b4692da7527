#include "import_batch.hpp"

#include "command_line.hpp"
#include "morvek/error.hpp"

namespace morvek::tool {

Import_Batch::Import_Batch(Event_Template event) : event_(std::move(event)) {}

void Import_Batch::Check_Interrupt() {
  if (Interrupts::Requested()) throw Failure("interrupted; nothing was imported");
}

void Import_Batch::Add(const Fix& fix) {
  Check_Interrupt();
  ++events_;
  if (failure_) return;
  if (!batch_) {
    try {
      batch_.emplace();
    } catch (const Error& e) {
      throw Failure("cannot start the import: " + e.Description());
    }
  }
  try {
    Event_For(fix, event_)->Save();
  } catch (const Error& e) {
    failure_ = "cannot save event " + std::to_string(events_) + " of ";
    failure_reason_ = e.Description();
  }
}

void Import_Batch::Commit() {
  if (failure_)
    throw Failure(*failure_ + std::to_string(events_) + ": " + failure_reason_ +
                  "; nothing was imported");
  if (!batch_) return;
  try {
    batch_->Commit();
  } catch (const Error& e) {
    throw Failure("cannot commit the import: " + e.Description() + "; nothing was imported");
  }
}

}  // namespace morvek::tool
