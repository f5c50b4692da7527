/*
 * Runs commands on one libpq connection and turns failures into Database_Error. Execute and Query
 * first call Ready, which opens a lost connection again, then note the transaction status, send
 * the command and pass the result to Check. A connection lost inside a transaction sets a flag
 * that blocks further commands until Rollback, so the rest of that transaction cannot run on a new
 * connection. Opening again moves the generation on, which makes statement names from the old
 * connection void.
 */
#include "storage/postgres/postgres_session.hpp"
#include "storage/postgres/postgres_libpq.hpp"

#include <poll.h>

#include <cstring>

#include "morvek/recordset.hpp"
#include "storage/busy_wait.hpp"

namespace morvek::detail {
namespace {

// No result at all counts as failure, and an empty command as success. Other states, such as those
// of COPY, are failures here.
bool Succeeded(const PGresult* result) {
  if (result == nullptr) return false;
  const ExecStatusType status = Libpq().PQresultStatus(result);
  return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY;
}

// A transaction with a failed statement is still open until it is rolled back. A broken connection
// reports PQTRANS_UNKNOWN, which is not counted, so callers of Fail pass the status taken before
// the command.
bool Inside_Transaction(PGTransactionStatusType status) {
  return status == PQTRANS_ACTIVE || status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
}

}  // namespace

// A run of blanks is only remembered and written as one space before the next visible character,
// so none is left at either end: "a\n\tb\n" becomes "a b". Null gives an empty text.
std::string One_Line_Text(const char* text) {
  std::string out;
  bool blank = false;
  for (const char* p = text != nullptr ? text : ""; *p != '\0'; ++p) {
    const bool space = *p == '\n' || *p == '\t' || *p == '\r' || *p == ' ';
    if (space) {
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += *p;
  }
  return out;
}

namespace {

void Ignore_Notice(void*, const char*) {}

}  // namespace

// Each search goes on after the text just put in. Otherwise a secret of "word" would be found
// again inside "(password)" and the loop would not end.
std::string Pg_Redaction::Apply(std::string text) const {
  for (const auto& [secret, shown] : replacements) {
    if (secret.empty()) continue;
    for (std::size_t at = text.find(secret); at != std::string::npos;
         at = text.find(secret, at + shown.size()))
      text.replace(at, secret.size(), shown);
  }
  return text;
}

Postgres_Session::Postgres_Session(PGconn* connection, Pg_Redaction redaction, const char* source)
    : connection_(connection), redaction_(std::move(redaction)) {
  // libpq prints the server's notices on standard error unless told otherwise; a library
  // has no business writing there.
  Libpq().PQsetNoticeProcessor(connection_, Ignore_Notice, nullptr);
  // The session owns the connection from here on, but a constructor that throws gets no destructor
  // call, so the connection is closed by hand.
  try {
    Configure(source);
  } catch (...) {
    Libpq().PQfinish(connection_);
    throw;
  }
}

Postgres_Session::~Postgres_Session() { Libpq().PQfinish(connection_); }

// Runs for a new connection and again after Reopen, since these settings belong to the server's
// session and are gone with it. The last statement changes synchronous_commit only where it is
// off; other levels stay as the server has them.
void Postgres_Session::Configure(const char* source) {
  // Results are read back as text: ISO dates, and floats with every digit they need
  // (servers before 12 round them to 15 digits otherwise).
  // Waiting for a row another connection has locked is bounded as on SQLite.
  const long long limit = Lock_Wait_Limit().count();
  // A commit that returns is on the server's disk, as on SQLite: a server that does not
  // wait for its log at commit (synchronous_commit off) is told to for this session.
  const std::string settings =
      "SET extra_float_digits = 3; SET DateStyle = 'ISO, YMD'; SET lock_timeout = " +
      std::to_string(limit) +
      "; SELECT set_config('synchronous_commit', 'on', false) "
      "WHERE current_setting('synchronous_commit') = 'off'";
  Count_Statement();
  Check(Libpq().PQexec(connection_, settings.c_str()), PQTRANS_IDLE, source);
  // Noted only after the command succeeded, so that Ready compares against a limit the server
  // really has.
  lock_wait_ms_ = limit;
}

// The connection stays the same here, so generation_ and the released statement names are left
// alone, unlike in Reopen.
void Postgres_Session::Forget_Catalog() noexcept {
  ++catalog_generation_;
  types_.clear();
  origins_.clear();
  keys_.clear();
}

void Postgres_Session::Forget_Keys() noexcept { keys_.clear(); }

// PQreset connects again with the same parameters but to a fresh server session, which knows none
// of the prepared statements. The new generation marks their names as void, and names waiting for
// DEALLOCATE are dropped.
void Postgres_Session::Reopen(const char* source) {
  Libpq().PQreset(connection_);
  ++generation_;
  released_.clear();
  types_.clear();
  origins_.clear();
  keys_.clear();
  // The limit set on the old connection no longer holds; Configure notes the new one.
  lock_wait_ms_ = -1;
  if (Libpq().PQstatus(connection_) != CONNECTION_OK)
    throw Database_Error(
        error_number::Database, source,
        redaction_.Apply(One_Line_Text(Libpq().PQerrorMessage(connection_))) + " (SQLSTATE 08001)",
        0, "08001");
  Libpq().PQsetNoticeProcessor(connection_, Ignore_Notice, nullptr);
  Configure(source);
}

// Must come before a command is sent and before its transaction status is read, as it may replace
// the connection. While the lost flag is set it throws every time, until Rollback clears it.
void Postgres_Session::Ready(const char* source) {
  // (Fail notes a connection lost by a command sent inside a transaction.)
  if (lost_in_transaction_)
    throw Database_Error(error_number::Database, source,
                         "The connection to the server was lost during a transaction, which "
                         "the server rolls back (SQLSTATE 08006)",
                         0, "08006");
  // The look at the socket is for an idle connection only; inside a transaction a loss shows when
  // the next command fails.
  if (Libpq().PQstatus(connection_) == CONNECTION_OK &&
      Libpq().PQtransactionStatus(connection_) == PQTRANS_IDLE) {
    // A server that shut down or restarted has sent its farewell and closed the socket:
    // reading what is waiting turns the connection bad before anything is sent on it.
    for (int reads = 0; reads < 8 && Libpq().PQstatus(connection_) == CONNECTION_OK; ++reads) {
      // A timeout of 0 makes poll look without waiting, so a quiet connection costs one call.
      // Eight reads at most keep a server that goes on sending from holding the caller here, and
      // notifications that arrive are freed unread.
      pollfd waiting{Libpq().PQsocket(connection_), POLLIN, 0};
      if (::poll(&waiting, 1, 0) <= 0 || Libpq().PQconsumeInput(connection_) == 0) break;
      while (PGnotify* notice = Libpq().PQnotifies(connection_)) Libpq().PQfreemem(notice);
    }
  }
  if (Libpq().PQstatus(connection_) != CONNECTION_OK) Reopen(source);
  const long long limit = Lock_Wait_Limit().count();
  // The limit can change between calls. It is sent only when idle, because a rollback would undo a
  // SET made inside the transaction while lock_wait_ms_ still held the new value.
  if (limit != lock_wait_ms_ && Libpq().PQtransactionStatus(connection_) == PQTRANS_IDLE) {
    const std::string set = "SET lock_timeout = " + std::to_string(limit);
    Count_Statement();
    Check(Libpq().PQexec(connection_, set.c_str()), PQTRANS_IDLE, source);
    lock_wait_ms_ = limit;
  }
}

// PQexec takes several statements separated by semicolons and gives back the result of the last
// one, which is freed here once checked.
void Postgres_Session::Execute(const char* sql, const char* source) {
  Ready(source);
  const PGTransactionStatusType before = Libpq().PQtransactionStatus(connection_);
  Count_Statement();
  Check(Libpq().PQexec(connection_, sql), before, source);
}

// Parameters go as text with their types left to the server, and the result comes back as text.
// The pointers refer into the caller's strings, which outlive the call. PQexecParams takes a
// single statement.
Pg_Result Postgres_Session::Query(const char* sql, const std::vector<std::string>& parameters,
                                  const char* source) {
  Ready(source);
  std::vector<const char*> values;
  for (const std::string& p : parameters) values.push_back(p.c_str());
  const PGTransactionStatusType before = Libpq().PQtransactionStatus(connection_);
  Count_Statement();
  return Check(Libpq().PQexecParams(connection_, sql, static_cast<int>(values.size()), nullptr,
                                    values.data(), nullptr, nullptr, 0),
               before, source);
}

Pg_Result Postgres_Session::Check(PGresult* result, PGTransactionStatusType status_before,
                                  const char* source) {
  // Takes ownership before the test, so the result is also freed when Fail throws.
  Pg_Result owned(result);
  if (!Succeeded(result)) Fail(result, status_before, source);
  return owned;
}

// Always throws. The message is the server's primary text with any detail in brackets, else the
// whole result text, else the connection's, else a fixed sentence. A unique violation thus reads:
// primary text (detail) (SQLSTATE 23505).
void Postgres_Session::Fail(const PGresult* result, PGTransactionStatusType status_before,
                            const char* source, const char* lost_state) {
  const bool lost = Libpq().PQstatus(connection_) != CONNECTION_OK;
  // After a loss libpq no longer tells whether a transaction was open, hence the status from
  // before the command.
  if (lost && Inside_Transaction(status_before)) lost_in_transaction_ = true;
  std::string message, state;
  if (result != nullptr) {
    if (const char* primary = Libpq().PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY)) {
      message = primary;
      if (const char* detail = Libpq().PQresultErrorField(result, PG_DIAG_MESSAGE_DETAIL))
        message += std::string(" (") + detail + ")";
    }
    if (const char* code = Libpq().PQresultErrorField(result, PG_DIAG_SQLSTATE)) state = code;
    if (message.empty()) message = One_Line_Text(Libpq().PQresultErrorMessage(result));
  }
  if (message.empty()) message = One_Line_Text(Libpq().PQerrorMessage(connection_));
  if (message.empty()) message = "The server did not answer";
  // The server's own state wins; lost_state fills in only when the connection broke without one.
  if (lost && state.empty()) state = lost_state;
  if (!state.empty()) message += " (SQLSTATE " + state + ")";
  throw Database_Error(error_number::Database, source, redaction_.Apply(std::move(message)), 0,
                       state);
}

void Postgres_Session::Begin(const char* source) {
  Execute("BEGIN", source);
  // Reached only when BEGIN succeeded, so a failed start does not use up a serial.
  ++transaction_serial_;
}

void Postgres_Session::Commit(const char* source) {
  // Never on a connection opened again: the transaction to commit was on the old one.
  if (Libpq().PQstatus(connection_) != CONNECTION_OK) lost_in_transaction_ = true;
  Ready(source);
  const PGTransactionStatusType before = Libpq().PQtransactionStatus(connection_);
  // PostgreSQL answers a COMMIT outside a transaction with a mere warning, so it is refused before
  // it is sent.
  if (before == PQTRANS_IDLE)
    throw Database_Error(error_number::Database, source,
                         "There is no transaction to commit (SQLSTATE 25000)", 0, "25000");
  Count_Statement();
  Pg_Result result(Libpq().PQexec(connection_, "COMMIT"));
  if (!Succeeded(result.get())) {
    // Check is not used for COMMIT because a loss at this point leaves the outcome unknown: state
    // 08007, not the 08006 of a sure rollback. The lost flag stays unset, so In_Transaction is
    // false afterwards and the next command may open the connection again.
    if (Libpq().PQstatus(connection_) != CONNECTION_OK)
      throw Database_Error(
          error_number::Database, source,
          redaction_.Apply("The connection to the server was lost while a transaction was "
                           "committed, so it may or may not be stored: " +
                           One_Line_Text(Libpq().PQerrorMessage(connection_)) +
                           " (SQLSTATE 08007)"),
          0, "08007");
    Fail(result.get(), before, source);
  }
  // COMMIT of a transaction in which a statement failed ends it with a rollback and
  // reports "ROLLBACK": that is no success.
  if (std::strcmp(Libpq().PQcmdStatus(result.get()), "COMMIT") != 0)
    throw Database_Error(error_number::Database, source,
                         "The transaction was rolled back: one of its statements had failed "
                         "(SQLSTATE 25P02)",
                         0, "25P02");
}

void Postgres_Session::Rollback() noexcept {
  // The server rolls a lost transaction back by itself, so clearing the flag is enough to let
  // Ready connect again. With no transaction open nothing is sent, which lets callers use this
  // after a failed Begin.
  lost_in_transaction_ = false;
  if (Libpq().PQstatus(connection_) == CONNECTION_OK &&
      Inside_Transaction(Libpq().PQtransactionStatus(connection_))) {
    Count_Statement();
    Libpq().PQclear(Libpq().PQexec(connection_, "ROLLBACK"));
  }
}

bool Postgres_Session::In_Transaction() const noexcept {
  // A lost transaction still counts as open, which tells the caller that a Rollback is due.
  return lost_in_transaction_ || (Libpq().PQstatus(connection_) == CONNECTION_OK &&
                                  Inside_Transaction(Libpq().PQtransactionStatus(connection_)));
}

std::string Postgres_Session::Next_Statement_Name() {
  // Reopen does not reset the counter, so a name is not given out twice in the life of this
  // session.
  return "morvek_" + std::to_string(++statement_counter_);
}

void Postgres_Session::Release_Statement(std::string name, std::uint64_t generation) noexcept {
  // A name from an earlier generation went with its connection, and there is nothing to release.
  if (generation != generation_) return;
  try {
    released_.push_back(std::move(name));
  } catch (...) {
    // Without memory to note the name, the statement just stays prepared on the server until the
    // connection ends.
    return;
  }
  // Names are gathered so that 32 go in one round trip. If a transaction holds the flush back, the
  // list grows and each later release tries again.
  if (released_.size() >= 32) Flush_Released();
}

void Postgres_Session::Flush_Released() noexcept {
  // Only between transactions: a failing DEALLOCATE must not spoil a caller's one.
  if (Libpq().PQstatus(connection_) != CONNECTION_OK ||
      Libpq().PQtransactionStatus(connection_) != PQTRANS_IDLE)
    return;
  try {
    std::string sql;
    for (const std::string& name : released_) sql += "DEALLOCATE " + name + ";";
    Count_Statement();
    Libpq().PQclear(Libpq().PQexec(connection_, sql.c_str()));
    // Emptied whatever the server answered, so one failing name is not sent again and again. If
    // building the text throws, the list is kept for the next try.
    released_.clear();
  } catch (...) {
  }
}

}  // namespace morvek::detail
