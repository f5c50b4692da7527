#pragma once
// The engine connection behind a morvek::Connection, for the record-access layer.

#include "morvek/recordset.hpp"
#include "storage/engine.hpp"

namespace morvek::detail {

struct Connection_Access {
  static Engine_Connection* Engine(const Connection& connection) noexcept {
    return connection.engine_.get();
  }
};

// The engine of `connection`; a closed one raises database_error::Object_Closed with
// `source` ("... has no open connection").
Engine_Connection& Open_Engine_Of(const Connection* connection, const char* source);

}  // namespace morvek::detail
