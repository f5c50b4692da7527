// The connection of one record-access call, and joint writes: several writes of one
// thread made in one transaction on one connection.

#include "storage/call_connection.hpp"

#include <functional>
#include <vector>

#include "storage/connection_engine.hpp"
#include "storage/engine_error.hpp"
#include "storage/record_access.hpp"
#include "storage/shared_connection.hpp"

namespace morvek::detail {
namespace {

struct Joint_Write {
  std::shared_ptr<Connection> connection;
  std::vector<std::function<void()>> undo;  // run newest first when the write fails
};

// The joint write the calling thread is inside, if any.
thread_local Joint_Write* current_joint_write = nullptr;

std::shared_ptr<Connection> Open_Shared_String() {
  auto connection = Connection::Create();
  connection->Open(Get_Connection_String());
  return connection;
}

}  // namespace

Call_Connection::Call_Connection() {
  if (current_joint_write != nullptr) {
    connection_ = current_joint_write->connection;
    joined_ = true;
  } else {
    connection_ = Open_Shared_String();
  }
}

Call_Connection::~Call_Connection() {
  if (!joined_) connection_->Close();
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
  joint.connection = Open_Shared_String();
  {
    Write_Transaction transaction(Open_Engine_Of(joint.connection.get(), kConnectionSource));
    current_joint_write = &joint;
    try {
      body();
      transaction.Commit();
    } catch (...) {
      current_joint_write = nullptr;
      // The transaction rolls back as it goes out of scope; the objects that took their
      // new state from the writes get their old state back.
      for (auto step = joint.undo.rbegin(); step != joint.undo.rend(); ++step) (*step)();
      throw;
    }
    current_joint_write = nullptr;
  }
  joint.connection->Close();
}

void On_Rollback(std::function<void()> undo) {
  if (current_joint_write != nullptr) current_joint_write->undo.push_back(std::move(undo));
}

}  // namespace morvek::detail
