// The connection of one record-access call, and joint writes: several writes of one
// thread made in one transaction on one connection.

#include "storage/call_connection.hpp"

#include <exception>

#include "storage/connection_engine.hpp"
#include "storage/engine_error.hpp"
#include "storage/record_access.hpp"
#include "storage/shared_connection.hpp"

namespace morvek::detail {
namespace {

// The joint write the calling thread is inside, if any.
thread_local Joint_Write* current_joint_write = nullptr;

bool Of_This_Process(const Joint_Write& joint) noexcept {
  return joint.generation == Fork_Generation();
}

}  // namespace

Joint_Write* Current_Joint_Write() noexcept { return current_joint_write; }

void Raise_Spent_Joint_Write() {
  Raise_Storage_Error(error_number::Database, kConnectionSource,
                      "The batch was rolled back after a failure inside it; end it before "
                      "the next load, save or delete");
}

void Begin_Joint_Write(Joint_Write& joint) {
  joint.generation = Fork_Generation();
  joint.use.emplace(Current_Connection_String());
  joint.connection = joint.use->Get();
  try {
    Open_Engine_Of(joint.connection.get(), kConnectionSource).Begin_Write(kConnectionSource);
  } catch (...) {
    joint.use->Drop();
    joint.use.reset();
    joint.ended = true;
    throw;
  }
  current_joint_write = &joint;
}

void Fail_Joint_Write(Joint_Write& joint) noexcept {
  if (joint.committed || joint.spent || joint.ended) return;
  joint.spent = true;
  if (Of_This_Process(joint)) {
    if (Engine_Connection* db = Connection_Access::Engine(*joint.connection)) db->Rollback();
    joint.use->Drop();
  }
  // The objects that took their new state from the writes get their old state back.
  joint.undo.Roll_Back();
}

void Commit_Joint_Write(Joint_Write& joint) {
  if (joint.spent || !Of_This_Process(joint)) Raise_Spent_Joint_Write();
  if (joint.ended) return;
  try {
    Open_Engine_Of(joint.connection.get(), kConnectionSource).Commit(kConnectionSource);
  } catch (...) {
    Fail_Joint_Write(joint);
    End_Joint_Write(joint);
    throw;
  }
  joint.committed = true;
  joint.undo.Clear();
  End_Joint_Write(joint);
}

void End_Joint_Write(Joint_Write& joint) noexcept {
  if (joint.ended) return;
  Fail_Joint_Write(joint);  // does nothing after a commit or a failure
  joint.ended = true;
  if (current_joint_write == &joint) current_joint_write = nullptr;
  if (!Of_This_Process(joint)) {
    joint.use->Drop();
    Abandon(joint.connection);
  }
  joint.connection.reset();
  joint.use.reset();
}

Call_Connection::Call_Connection() : exceptions_(std::uncaught_exceptions()) {
  if (current_joint_write != nullptr) {
    if (current_joint_write->spent || !Of_This_Process(*current_joint_write))
      Raise_Spent_Joint_Write();
    joint_ = current_joint_write;
    connection_ = joint_->connection;
  } else {
    use_.emplace(Current_Connection_String());
    connection_ = use_->Get();
  }
}

Call_Connection::~Call_Connection() {
  // A call that fails inside a joint write fails all of it.
  if (joint_ != nullptr && std::uncaught_exceptions() > exceptions_) Fail_Joint_Write(*joint_);
}

Engine_Connection& Call_Connection::Engine() const {
  return Open_Engine_Of(connection_.get(), kConnectionSource);
}

Write_Transaction::Write_Transaction(Engine_Connection& db) : db_(&db) {
  db.Begin_Write(kConnectionSource);
}

Write_Transaction::~Write_Transaction() {
  if (db_ != nullptr) db_->Rollback();
}

void Write_Transaction::Commit() {
  db_->Commit(kConnectionSource);
  db_ = nullptr;
}

void Write_Together(const std::function<void()>& body) {
  if (current_joint_write != nullptr) {  // already inside one: its writes join it
    body();
    return;
  }
  Joint_Write joint;
  Begin_Joint_Write(joint);
  try {
    body();
  } catch (...) {
    End_Joint_Write(joint);  // rolls back, and the undo steps run
    throw;
  }
  Commit_Joint_Write(joint);
}

void On_Rollback_Record(Object& owner, std::int32_t& id, bool& changed, std::int32_t old_id) {
  if (current_joint_write != nullptr) current_joint_write->undo.Record(owner, id, changed, old_id);
}

}  // namespace morvek::detail
