#pragma once
// One libpq connection with what the PostgreSQL engine keeps about its server session:
// the types and table columns it has looked up in the catalog, the names of its prepared
// statements, its lock wait, and the reopening of a connection the server closed while it
// sat idle (a server restart between two calls).

#include <libpq-fe.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "storage/engine.hpp"
#include "storage/postgres/postgres_libpq.hpp"
#include "storage/postgres/postgres_values.hpp"

namespace morvek::detail {

struct Pg_Result_Deleter {
  void operator()(PGresult* result) const noexcept { Libpq().PQclear(result); }
};
using Pg_Result = std::unique_ptr<PGresult, Pg_Result_Deleter>;

// Values of the connection string an error text must not show as they are: the
// password, and values that may have swallowed a following pair ("db Password=x").
struct Pg_Redaction {
  std::vector<std::pair<std::string, std::string>> replacements;  // text -> shown instead
  std::string Apply(std::string text) const;
};

// libpq's text (lines ending in a line break, continued on indented lines) as one line.
std::string One_Line_Text(const char* text);

// A table column a result column reads, as the catalog describes it.
struct Pg_Column_Origin {
  std::string schema, table, column;
  Pg_Type type;
};

class Postgres_Session {
 public:
  // Takes over `connection`, which is open; sets the session up (Configure).
  Postgres_Session(PGconn* connection, Pg_Redaction redaction, const char* source);
  ~Postgres_Session();
  Postgres_Session(const Postgres_Session&) = delete;
  Postgres_Session& operator=(const Postgres_Session&) = delete;

  PGconn* Handle() const noexcept { return connection_; }

  // Makes the connection ready for the next command. Outside a transaction, a
  // connection the server has closed (it shows as soon as anything arrives unasked) is
  // opened again: nothing had been sent on it, so nothing runs twice. A connection lost
  // inside a transaction raises (state 08006) until Rollback() ends that transaction.
  void Ready(const char* source);
  // Changes each time the connection is opened again (prepared statements are gone then).
  std::uint64_t Generation() const noexcept { return generation_; }

  // Runs library text (one or more statements) with the simple protocol; raises on failure.
  void Execute(const char* sql, const char* source);
  // Runs one catalog query with text parameters; the result, or a raised failure.
  Pg_Result Query(const char* sql, const std::vector<std::string>& parameters, const char* source);
  // Checks `result` of a command sent with `status_before` as the transaction status:
  // success returns it, anything else raises Fail's error.
  Pg_Result Check(PGresult* result, PGTransactionStatusType status_before, const char* source);
  // Raises the error of a failed command: the server's message and SQLSTATE, or libpq's
  // text when the connection failed (08006, or `lost_state` when given).
  [[noreturn]] void Fail(const PGresult* result, PGTransactionStatusType status_before,
                         const char* source, const char* lost_state = "08006");

  // Transactions (the engine connection's Begin_Write, Commit, Rollback).
  void Begin(const char* source);
  // Changes with each transaction Begin opens.
  std::uint64_t Transaction_Serial() const noexcept { return transaction_serial_; }
  void Commit(const char* source);
  void Rollback() noexcept;
  bool In_Transaction() const noexcept;

  // Names for prepared statements, and their release (deallocated in batches when the
  // session is idle; a statement of an earlier generation is gone already).
  std::string Next_Statement_Name();
  void Release_Statement(std::string name, std::uint64_t generation) noexcept;

  // Catalog knowledge, looked up once per session.
  const Pg_Type& Type(unsigned oid, const char* source);
  void Look_Up_Types(const std::vector<unsigned>& oids, const char* source);
  const Pg_Column_Origin* Origin(unsigned table, int column) const;
  void Look_Up_Origins(const std::vector<std::pair<unsigned, int>>& columns, const char* source);
  std::vector<std::string> Primary_Key(const std::string& schema, const std::string& table,
                                       const char* source);
  // Forgets what the catalog said, when the server said that a table changed under a
  // prepared statement.
  void Forget_Catalog() noexcept;
  // Changes each time Forget_Catalog runs (the server said a table changed) and at a
  // reconnection.
  std::uint64_t Catalog_Generation() const noexcept { return catalog_generation_ + generation_; }
  // Forgets the primary keys, at each call a session kept between calls serves: a key
  // another connection dropped or added changes no statement's result, so the server
  // says nothing of it.
  void Forget_Keys() noexcept;

 private:
  void Configure(const char* source);
  void Reopen(const char* source);
  void Flush_Released() noexcept;

  PGconn* connection_;
  Pg_Redaction redaction_;
  std::uint64_t generation_ = 0;
  std::uint64_t statement_counter_ = 0;
  std::uint64_t transaction_serial_ = 0;
  std::uint64_t catalog_generation_ = 0;
  bool lost_in_transaction_ = false;
  long long lock_wait_ms_ = -1;  // the lock_timeout set on the session
  std::vector<std::string> released_;
  std::map<unsigned, Pg_Type> types_;
  std::map<std::pair<unsigned, int>, Pg_Column_Origin> origins_;
  std::map<std::pair<std::string, std::string>, std::vector<std::string>> keys_;
};

}  // namespace morvek::detail
