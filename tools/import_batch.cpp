/*
 * Saves an import's events inside one Batch_Scope, opened by the first event that needs it. Add
 * saves a fix at once or, when holding, queues it; Save_Also and Commit flush that queue first, so
 * fixes go in before geofence events. A failed save of a fix is remembered, and Commit raises it.
 */
#include "import_batch.hpp"

#include "command_line.hpp"
#include "morvek/error.hpp"

namespace morvek::tool {

Import_Batch::Import_Batch(const Stored_Fixes* stored, bool hold) : stored_(stored), hold_(hold) {}

void Import_Batch::Check_Interrupt() {
  if (Interrupts::Requested()) throw Failure("interrupted; nothing was imported");
}

void Import_Batch::Begin() {
  if (batch_) return;
  try {
    batch_.emplace();
  } catch (const Error& e) {
    throw Failure("cannot start the import: " + e.Description());
  }
}

void Import_Batch::Add(const Fix& fix, const Event_Template& event) {
  Check_Interrupt();
  ++added_;
  if (hold_) {
    // The fix is copied but the template is kept by address, so it must stay alive and in place
    // until Save_Held has run.
    held_.emplace_back(fix, &event);
  } else {
    Save(fix, event);
  }
}

void Import_Batch::Save(const Fix& fix, const Event_Template& event) {
  std::shared_ptr<Geocoded_Event> saved = Event_For(fix, event);
  if (stored_ != nullptr && stored_->Holds(*saved->GPS())) {
    ++duplicates_;
    return;
  }
  // Counts before the failure test: if the third event fails and seven more follow, Commit reports
  // event 3 of 10.
  ++events_;
  if (failure_) return;
  Begin();
  try {
    saved->Save();
  } catch (const Error& e) {
    failure_ = "cannot save event " + std::to_string(events_) + " of ";
    failure_reason_ = e.Description();
  }
}

void Import_Batch::Save_Held() {
  for (const auto& [fix, event] : held_) {
    Check_Interrupt();
    Save(fix, *event);
  }
  // Frees the queue's memory, and leaves nothing to save twice when Commit follows Save_Also.
  std::vector<std::pair<Fix, const Event_Template*>>().swap(held_);
}

void Import_Batch::Save_Also(const std::vector<std::shared_ptr<Geocoded_Event>>& also) {
  Save_Held();
  if (failure_ || also.empty()) return;
  Begin();
  for (std::size_t i = 0; i < also.size(); ++i) {
    Check_Interrupt();
    try {
      also[i]->Save();
    } catch (const Error& e) {
      throw Failure("cannot save geofence event " + std::to_string(i + 1) + " of " +
                    std::to_string(also.size()) + ": " + e.Description() +
                    "; nothing was imported");
    }
  }
}

void Import_Batch::Commit() {
  Save_Held();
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
