#include "import_batch.hpp"

#include "command_line.hpp"
#include "morvek/error.hpp"

namespace morvek::tool {

Import_Batch::Import_Batch(Event_Template event, bool hold)
    : event_(std::move(event)), hold_(hold) {}

void Import_Batch::Check_Interrupt() {
  if (Interrupts::Requested()) throw Failure("interrupted; nothing was imported");
}

void Import_Batch::Add(const Fix& fix) {
  Check_Interrupt();
  ++events_;
  if (hold_) {
    held_.push_back(fix);
  } else {
    Save(fix, events_);
  }
}

void Import_Batch::Save(const Fix& fix, std::size_t number) {
  if (failure_) return;
  Begin();
  try {
    Event_For(fix, event_)->Save();
  } catch (const Error& e) {
    failure_ = "cannot save event " + std::to_string(number) + " of ";
    failure_reason_ = e.Description();
  }
}

void Import_Batch::Save_Held() {
  for (std::size_t i = 0; i < held_.size() && !failure_; ++i) {
    Check_Interrupt();
    Save(held_[i], i + 1);
  }
  std::vector<Fix>().swap(held_);
}

void Import_Batch::Begin() {
  if (batch_) return;
  try {
    batch_.emplace();
  } catch (const Error& e) {
    throw Failure("cannot start the import: " + e.Description());
  }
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
