#pragma once
// Which connection a record-access call uses. Outside a joint write each call uses the
// calling thread's kept-open connection for its shared connection string
// (connection_cache.hpp); inside a joint write (Write_Together, or a morvek::Batch_Scope)
// every call of the thread uses the joint write's connection, whose transaction is open.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "morvek/object.hpp"
#include "morvek/recordset.hpp"
#include "storage/connection_cache.hpp"
#include "storage/engine.hpp"
#include "storage/undo_log.hpp"

namespace morvek::detail {

// Several writes of one thread in one write transaction on one connection. A failure of
// any call inside it rolls all of it back at once and runs the undo steps (newest
// first): the joint write is then spent, and every later call inside it raises.
struct Joint_Write {
  std::optional<Thread_Connection> use;  // the thread's connection, in use throughout
  std::shared_ptr<Connection> connection;
  Undo_Log undo;
  std::uint64_t generation = 0;  // a joint write of the parent is never touched by a child
  bool committed = false;
  bool spent = false;
  bool ended = false;
};

// Opens the connection with the thread's shared connection string, begins the write
// transaction and makes `joint` the thread's joint write.
void Begin_Joint_Write(Joint_Write& joint);
// Commits durably and ends it; a failing commit rolls back (as a failure) and raises.
void Commit_Joint_Write(Joint_Write& joint);
// Rolls it back with its undo steps (nothing when it was committed, ended or spent).
void Fail_Joint_Write(Joint_Write& joint) noexcept;
// Ends it: rolled back unless committed; the thread has no joint write afterwards.
void End_Joint_Write(Joint_Write& joint) noexcept;
// The thread's joint write, or nullptr.
Joint_Write* Current_Joint_Write() noexcept;
// Raises the error of a call made inside a spent joint write.
[[noreturn]] void Raise_Spent_Joint_Write();

class Call_Connection {
 public:
  Call_Connection();
  ~Call_Connection();
  Call_Connection(const Call_Connection&) = delete;
  Call_Connection& operator=(const Call_Connection&) = delete;

  const std::shared_ptr<Connection>& Get() const noexcept { return connection_; }
  Engine_Connection& Engine() const;
  // True inside a joint write: the joint write owns the transaction, not this call.
  bool Joined() const noexcept { return joint_ != nullptr; }
  // Outside a joint write: the thread drops the connection when this call ends, as it
  // does after a call that ends by an exception (for a call that outlives its failure).
  void Drop() noexcept {
    if (use_) use_->Drop();
  }

 private:
  std::optional<Thread_Connection> use_;
  std::shared_ptr<Connection> connection_;
  Joint_Write* joint_ = nullptr;
  int exceptions_;
};

// A write transaction on one engine connection, rolled back unless committed.
class Write_Transaction {
 public:
  explicit Write_Transaction(Engine_Connection& db);
  ~Write_Transaction();
  Write_Transaction(const Write_Transaction&) = delete;
  Write_Transaction& operator=(const Write_Transaction&) = delete;
  void Commit();

 private:
  Engine_Connection* db_;
};

}  // namespace morvek::detail
