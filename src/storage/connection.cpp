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
// Goes through Close, since destroying engine_ alone would skip dropping its cached statements
// first.
Connection::~Connection() { Close(); }

std::shared_ptr<Connection> Connection::Create() { return std::make_shared<Connection>(); }

void Connection::Open(const std::string& connection_string) {
  // A second Open does not replace the engine: the caller has to Close first.
  if (engine_ != nullptr)
    detail::Raise_Storage_Error(database_error::Object_Open, detail::kConnectionSource,
                                "Operation is not allowed when the connection is open");
  // Assigned only once Open_Engine has returned, so a failed open leaves the connection closed and
  // Open can be tried again.
  engine_ = detail::Open_Engine(connection_string, detail::kConnectionSource);
}

void Connection::Close() noexcept {
  // Makes a repeated Close harmless, which the destructor relies on after an explicit one.
  if (engine_ == nullptr) return;
  engine_->Drop_Cached_Statements();  // before the engine's handle goes
  engine_.reset();
}

namespace detail {

// A null connection and a closed one end in the same error. The engine stays owned by the
// connection, so the reference is good only until that connection is closed or destroyed.
Engine_Connection& Open_Engine_Of(const Connection* connection, const char* source) {
  Engine_Connection* engine =
      connection != nullptr ? Connection_Access::Engine(*connection) : nullptr;
  if (engine == nullptr)
    Raise_Storage_Error(database_error::Object_Closed, source,
                        "The recordset has no open connection");
  return *engine;
}

}  // namespace detail

namespace {

const detail::Member_Table<Connection>& Members() {
  using C = Connection;
  using detail::Optional;
  // Built on the first call and then shared by all Connection objects; the language guarantees one
  // initialisation even when threads race to it.
  static const auto table = [] {
    detail::Member_Table<C> t;
    t.Method(
        "Open",
        [](C& c, std::optional<std::string> text, const Variant&, const Variant&, const Variant&) {
          // Only an absent argument falls back to the stored string; an empty text that arrives as
          // a value is passed on as it is.
          c.Open(text ? *text : c.Connection_String());
        },
        {Optional("ConnectionString"), Optional("UserID"), Optional("Password"),
         Optional("Options")},
        "Opens the database the connection string names (default: ConnectionString); "
        "never creates a file (3705 when already open)");
    t.Method(
        "Close",
        [](C& c) {
          // Close itself returns silently on a closed connection, so the by-name member has to
          // test for that here to report it.
          if (!c.Is_Open())
            detail::Raise_Storage_Error(database_error::Object_Closed, detail::kConnectionSource,
                                        "Operation is not allowed when the connection is closed");
          c.Close();
        },
        "Closes the connection (3704 when it is closed)");
    t.Property(
        "State", [](const C& c) { return std::int32_t{c.Is_Open() ? 1 : 0}; }, "0 closed, 1 open");
    t.Property("ConnectionString", &C::Connection_String, &C::Set_Connection_String,
               "The text Open uses when it is called without one");
    return t;
  }();
  return table;
}

}  // namespace

Variant Connection::Invoke(std::string_view member, Invoke_Kind kind, Args& args) {
  return Members().Invoke(*this, member, kind, args);
}

const Member_List& Connection::Describe() const { return Members().Describe(); }

}  // namespace morvek
