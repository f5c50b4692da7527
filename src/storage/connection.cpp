// Connection: one open database (an engine connection), and its by-name members.

#include "common/class_registration.hpp"
#include "common/member_table.hpp"
#include "morvek/recordset.hpp"
#include "storage/connection_engine.hpp"
#include "storage/engine_error.hpp"

namespace morvek {
namespace {

const detail::Class_Registration<Connection> registration("Morvek.Connection");

}  // namespace

Connection::Connection() = default;
// Harmless after an explicit Close(), which returns at once when no engine is held.
Connection::~Connection() { Close(); }

std::shared_ptr<Connection> Connection::Create() { return std::make_shared<Connection>(); }

void Connection::Open(const std::string& connection_string) {
  if (engine_ != nullptr)
    detail::Raise_Storage_Error(database_error::Object_Open, detail::kConnectionSource,
                                "Operation is not allowed when the connection is open");
  // The engine is stored only once it has opened, so a failure that throws leaves the connection
  // closed and Open() can be tried again.
  engine_ = detail::Open_Engine(connection_string, detail::kConnectionSource);
}

void Connection::Close() noexcept {
  if (engine_ == nullptr) return;
  engine_->Drop_Cached_Statements();  // before the engine's handle goes
  engine_.reset();
}

namespace detail {

// A null connection and a closed one end in the same error. The caller must not use the reference
// after the connection's Close(), which lets go of the engine.
Engine_Connection& Open_Engine_Of(const Connection* connection, const char* source) {
  Engine_Connection* engine =
      connection != nullptr ? Connection_Access::Engine(*connection) : nullptr;
  if (engine == nullptr)
    Raise_Storage_Error(database_error::Object_Closed, source,
                        "The recordset has no open connection");
  return *engine;
}

}  // namespace detail

Variant Connection::Invoke(std::string_view member, Invoke_Kind kind, Args& args) {
  // Built once, on the first call. The handlers capture nothing and receive the connection as an
  // argument, so one table serves every instance.
  static const auto table = [] {
    detail::Member_Table<Connection> t;
    t.Method("Open", 4, [](Connection& c, Args& a) {
      // Only the first argument is read; when it is missing, the connection opens with the string
      // it already holds.
      c.Open(detail::Arg_Missing(a, 0) ? c.Connection_String() : a[0].To_String());
      return Variant();
    });
    t.Method("Close", 0, [](Connection& c, Args&) {
      // Closing a closed connection by name is an error, while the C++ Close() returns silently,
      // so the state has to be tested here first.
      if (!c.Is_Open())
        detail::Raise_Storage_Error(database_error::Object_Closed, detail::kConnectionSource,
                                    "Operation is not allowed when the connection is closed");
      c.Close();
      return Variant();
    });
    t.Get("State", 0,
          [](Connection& c, Args&) { return Variant(std::int32_t{c.Is_Open() ? 1 : 0}); });
    t.Get("ConnectionString", 0,
          [](Connection& c, Args&) { return Variant(c.Connection_String()); });
    t.Put("ConnectionString", 1, [](Connection& c, Args& a) {
      c.Set_Connection_String(detail::Put_Value(a).To_String());
      return Variant();
    });
    return t;
  }();
  return table.Invoke(*this, member, kind, args);
}

}  // namespace morvek
