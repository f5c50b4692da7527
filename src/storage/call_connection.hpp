#pragma once
// Which connection a record-access call uses. Outside a joint write each call opens its
// own connection with the calling thread's shared connection string and closes it when
// the call ends; inside Write_Together (record_access.hpp) every call of the thread uses
// the joint write's connection, whose transaction is already open.

#include <memory>

#include "morvek/recordset.hpp"
#include "storage/engine.hpp"

namespace morvek::detail {

class Call_Connection {
 public:
  Call_Connection();
  ~Call_Connection();
  Call_Connection(const Call_Connection&) = delete;
  Call_Connection& operator=(const Call_Connection&) = delete;

  const std::shared_ptr<Connection>& Get() const noexcept { return connection_; }
  Engine_Connection& Engine() const;
  // True inside a joint write: the joint write owns the transaction, not this call.
  bool Joined() const noexcept { return joined_; }

 private:
  std::shared_ptr<Connection> connection_;
  bool joined_ = false;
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
