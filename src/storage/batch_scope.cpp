// Batch_Scope: a joint write that the host opens, commits and ends.

#include "morvek/database.hpp"
#include "storage/call_connection.hpp"

namespace morvek {

struct Batch_Scope::State {
  detail::Joint_Write joint;
  detail::Joint_Write* outer = nullptr;  // the batch this one joined
  bool committed = false;
};

Batch_Scope::Batch_Scope() : state_(std::make_unique<State>()) {
  if (detail::Joint_Write* outer = detail::Current_Joint_Write()) {
    if (outer->spent) detail::Raise_Spent_Joint_Write();
    state_->outer = outer;
    return;
  }
  detail::Begin_Joint_Write(state_->joint);
}

Batch_Scope::~Batch_Scope() {
  if (state_->outer == nullptr) {
    detail::End_Joint_Write(state_->joint);  // rolls back unless committed
  } else if (!state_->committed && detail::Current_Joint_Write() == state_->outer) {
    detail::Fail_Joint_Write(*state_->outer);
  }
}

void Batch_Scope::Commit() {
  if (state_->outer != nullptr) {
    if (detail::Current_Joint_Write() == state_->outer && state_->outer->spent)
      detail::Raise_Spent_Joint_Write();
    state_->committed = true;
    return;
  }
  if (state_->committed) return;
  detail::Commit_Joint_Write(state_->joint);
  state_->committed = true;
}

}  // namespace morvek
