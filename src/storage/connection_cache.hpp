#pragma once
// Connections kept open between calls: per thread, one per connection string, so that a
// run of loads and saves opens its database once. Every call still gets what a connection
// of its own would give it: before a kept connection serves a call, the engine checks
// that a new open would reach the same database (Ready_For_Reuse), and a call that fails
// drops its connection, so the next call opens a new one. A write is durable when its
// call returns (each engine commits durably), and another connection's writes are seen
// by the next call, as a kept connection holds no transaction between calls.
//
// A thread's kept connections close when the thread ends or on Close_Thread_Connections.
// A process made by fork() never touches its parent's connections: it opens its own and
// leaves the inherited ones alone (neither used nor closed, as closing one could end
// the parent's session or release its locks).

#include <cstdint>
#include <memory>
#include <string>

#include "morvek/recordset.hpp"

namespace morvek::detail {

struct Kept_Connection;

// One call's use of the thread's connection for `connection_string`, open from its
// construction to its end. Calls made inside it (an event loading its reading) share the
// connection without checking it again. Raises the errors of opening the database, or
// those of Ready_For_Reuse.
class Thread_Connection {
 public:
  explicit Thread_Connection(const std::string& connection_string);
  ~Thread_Connection();
  Thread_Connection(const Thread_Connection&) = delete;
  Thread_Connection& operator=(const Thread_Connection&) = delete;

  const std::shared_ptr<Connection>& Get() const noexcept;
  // Drops the connection from the thread's cache when this use ends, whatever the end.
  void Drop() noexcept { drop_ = true; }

 private:
  std::shared_ptr<Kept_Connection> kept_;
  int exceptions_;  // uncaught exceptions when the use began: more at its end is a failure
  bool drop_ = false;
};

// Closes the calling thread's kept connections; one in use closes when its use ends.
void Close_Thread_Connections() noexcept;

// Changes each time a process is made by fork(): connections opened in another
// generation belong to the parent.
std::uint64_t Fork_Generation() noexcept;

// Keeps `connection` from ever being used or closed in this process (it belongs to the
// parent of a fork).
void Abandon(std::shared_ptr<Connection> connection) noexcept;

}  // namespace morvek::detail
