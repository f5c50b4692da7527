#include "storage/postgres/postgres_statement.hpp"
#include "storage/postgres/postgres_libpq.hpp"

#include <cstdlib>
#include <string_view>

#include "common/names.hpp"
#include "morvek/error.hpp"
#include "morvek/recordset.hpp"
#include "storage/engine_error.hpp"
#include "storage/postgres/postgres_sql.hpp"

namespace morvek::detail {

Postgres_Statement::Postgres_Statement(Postgres_Session& session, std::string_view sql,
                                       const char* source)
    : session_(session), source_(source) {
  Postgres_Text text = Postgres_Statement_Text(sql, source);
  if (!text.has_statement)
    Raise_Storage_Error(error_number::Database, source, "The command text holds no statement");
  sql_ = std::move(text.sql);
  const std::size_t start = sql_.find_first_not_of(" \t\r\n(");
  query_ = start != std::string::npos &&
           (Equal_Ignoring_Case(std::string_view(sql_).substr(start, 6), "select") ||
            Equal_Ignoring_Case(std::string_view(sql_).substr(start, 4), "with"));
  Prepare_On_Server();
}

Postgres_Statement::~Postgres_Statement() {
  result_.reset();
  session_.Release_Statement(std::move(name_), generation_);
}

void Postgres_Statement::Prepare_On_Server() {
  // The server refuses text holding more than one statement in a prepared statement, so
  // text meant as one query cannot run more.
  session_.Ready(source_);
  PGconn* connection = session_.Handle();
  // Inside a transaction a failing prepare would end it: the prepare is made inside a
  // savepoint, so that a statement that does not fit the tables fails alone and the
  // caller can do its work another way.
  const bool guarded = Libpq().PQtransactionStatus(connection) == PQTRANS_INTRANS;
  if (guarded) session_.Execute("SAVEPOINT morvek_prepare", source_);
  try {
    std::string name = session_.Next_Statement_Name();
    const PGTransactionStatusType before = Libpq().PQtransactionStatus(connection);
    Count_Statement();
    session_.Check(Libpq().PQprepare(connection, name.c_str(), sql_.c_str(), 0, nullptr), before,
                   source_);
    if (!name_.empty()) session_.Release_Statement(std::move(name_), generation_);
    name_ = std::move(name);
    generation_ = session_.Generation();
    stale_ = false;
    known_in_transaction_ = guarded ? session_.Transaction_Serial() : 0;
    Count_Statement();
    Pg_Result description =
        session_.Check(Libpq().PQdescribePrepared(connection, name_.c_str()), before, source_);
    Describe(description.get());
  } catch (...) {
    if (guarded && Libpq().PQstatus(connection) == CONNECTION_OK) {
      Count_Statement();
      Libpq().PQclear(Libpq().PQexec(
          connection, "ROLLBACK TO SAVEPOINT morvek_prepare; RELEASE SAVEPOINT morvek_prepare"));
    }
    throw;
  }
  if (guarded) session_.Execute("RELEASE SAVEPOINT morvek_prepare", source_);
}

void Postgres_Statement::Describe(const PGresult* description) {
  const int parameters = Libpq().PQnparams(description);
  const int fields = Libpq().PQnfields(description);
  std::vector<unsigned> types;
  std::vector<std::pair<unsigned, int>> origins;
  for (int i = 0; i < parameters; ++i) types.push_back(Libpq().PQparamtype(description, i));
  for (int i = 0; i < fields; ++i) {
    types.push_back(Libpq().PQftype(description, i));
    if (Libpq().PQftable(description, i) != InvalidOid && Libpq().PQftablecol(description, i) > 0)
      origins.emplace_back(Libpq().PQftable(description, i), Libpq().PQftablecol(description, i));
  }
  // One catalog query for what the session does not know yet, whatever the count.
  session_.Look_Up_Types(types, source_);
  session_.Look_Up_Origins(origins, source_);

  parameter_classes_.clear();
  for (int i = 0; i < parameters; ++i)
    parameter_classes_.push_back(
        Value_Class_Of(session_.Type(Libpq().PQparamtype(description, i), source_)));
  // Prepared again after a reconnection: the values bound before stay bound.
  parameters_.resize(static_cast<std::size_t>(parameters), Variant::Null());

  Columns_Described();
  columns_.clear();
  column_classes_.clear();
  for (int i = 0; i < fields; ++i) {
    const Pg_Type& result_type = session_.Type(Libpq().PQftype(description, i), source_);
    Column_Info c;
    c.name = Libpq().PQfname(description, i);
    // A column read straight from a table is seen as that column is declared (a domain
    // such as DAY_SERIAL included); an expression as the type of its values.
    const Pg_Type* declared = &result_type;
    if (const Pg_Column_Origin* origin = session_.Origin(Libpq().PQftable(description, i),
                                                         Libpq().PQftablecol(description, i))) {
      c.origin_schema = origin->schema;
      c.origin_table = origin->table;
      c.origin_column = origin->column;
      declared = &origin->type;
    }
    c.kind = Kind_Of_Pg_Type(*declared);
    c.values = Values_Of_Pg_Type(*declared);
    columns_.push_back(std::move(c));
    column_classes_.push_back(Value_Class_Of(result_type));
  }
}

void Postgres_Statement::Bind(int index, const Variant& value) {
  if (index < 1 || static_cast<std::size_t>(index) > parameters_.size())
    Raise(error_number::Invalid_Procedure_Call);
  const auto i = static_cast<std::size_t>(index - 1);
  switch (value.Type()) {
    case Variant_Type::Object:
    case Variant_Type::Array:
    case Variant_Type::Error:
      Raise(error_number::Type_Mismatch);
    case Variant_Type::String:
      // Text goes to the server as a C string: a NUL would silently cut it short.
      if (parameter_classes_[i] != Pg_Value_Class::Bytes &&
          value.To_String().find('\0') != std::string::npos)
        throw Database_Error(error_number::Database, source_,
                             "A text value holds a NUL character, which PostgreSQL text "
                             "cannot store (SQLSTATE 22021)",
                             0, "22021");
      break;
    default:
      break;
  }
  parameters_[i] = value;
}

void Postgres_Statement::Execute() {
  session_.Ready(source_);
  // The session was opened again since Prepare (its prepared statements are gone), or
  // the server said the statement no longer fits its tables.
  if (generation_ != session_.Generation() || stale_) Prepare_On_Server();
  for (int attempt = 0;; ++attempt) {
    // The buffers are the statement's own, kept from run to run.
    std::vector<std::optional<std::string>>& texts = texts_;
    std::vector<const char*>& values = values_;
    std::vector<int>& lengths = lengths_;
    std::vector<int>& formats = formats_;
    texts.clear();
    values.clear();
    lengths.clear();
    formats.clear();
    for (std::size_t i = 0; i < parameters_.size(); ++i)
      texts.push_back(Pg_Parameter_Text(parameters_[i], parameter_classes_[i]));
    for (std::size_t i = 0; i < texts.size(); ++i) {
      values.push_back(texts[i] ? texts[i]->data() : nullptr);
      lengths.push_back(texts[i] ? static_cast<int>(texts[i]->size()) : 0);
      formats.push_back(parameter_classes_[i] == Pg_Value_Class::Bytes ? 1 : 0);
    }
    PGconn* connection = session_.Handle();
    const PGTransactionStatusType before = Libpq().PQtransactionStatus(connection);
    // A query kept from before the transaction, run in it for the first time, runs in a
    // savepoint: if its table changed shape meanwhile, the failure spoils only the
    // savepoint, and the query is prepared again and run as a new connection would.
    const bool protect = protect_next_;
    protect_next_ = false;
    const bool guarded = (query_ || protect) && before == PQTRANS_INTRANS &&
                         known_in_transaction_ != session_.Transaction_Serial();
    if (guarded) session_.Execute("SAVEPOINT morvek_kept", source_);
    Count_Statement();
    Pg_Result result(Libpq().PQexecPrepared(connection, name_.c_str(),
                                            static_cast<int>(values.size()), values.data(),
                                            lengths.data(), formats.data(), 0));
    const ExecStatusType status = result ? Libpq().PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    const bool failed = status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK;
    if (guarded && Libpq().PQstatus(connection) == CONNECTION_OK) {
      Count_Statement();
      Libpq().PQclear(Libpq().PQexec(connection, failed ? "ROLLBACK TO SAVEPOINT morvek_kept; "
                                                          "RELEASE SAVEPOINT morvek_kept"
                                                        : "RELEASE SAVEPOINT morvek_kept"));
    }
    if (!failed && before == PQTRANS_INTRANS) known_in_transaction_ = session_.Transaction_Serial();
    if (result && status == PGRES_FATAL_ERROR) {
      const char* state = Libpq().PQresultErrorField(result.get(), PG_DIAG_SQLSTATE);
      // A statement kept from an earlier call whose table another connection changed so
      // that its result has another shape (0A000), or one the server no longer has
      // (26000): the session's knowledge of the tables is stale. It is prepared again
      // and run once more, as a new connection would run it, outside a transaction or
      // inside the savepoint above; otherwise the failure stands (the transaction is
      // spoilt), and the next run prepares it again.
      if (state != nullptr &&
          (std::string_view(state) == "0A000" || std::string_view(state) == "26000")) {
        session_.Forget_Catalog();
        stale_ = true;
        // A protected run's caller decides what to do instead.
        if (attempt == 0 && (before == PQTRANS_IDLE || (guarded && !protect))) {
          Prepare_On_Server();
          continue;
        }
      }
    }
    result_ = session_.Check(result.release(), before, source_);
    break;
  }
  const char* changed = Libpq().PQcmdTuples(result_.get());
  rows_changed_ = changed != nullptr && *changed != '\0' ? std::strtoll(changed, nullptr, 10) : 0;
}

bool Postgres_Statement::Step() {
  if (!executed_) {
    Execute();
    executed_ = true;
    row_ = -1;
  }
  const int rows = result_ ? Libpq().PQntuples(result_.get()) : 0;
  if (row_ < rows) ++row_;
  return row_ < rows;
}

void Postgres_Statement::Reset() noexcept {
  result_.reset();
  executed_ = false;
  row_ = -1;
  for (Variant& p : parameters_) p = Variant::Null();
}

const Column_Info& Postgres_Statement::Column(int index) const {
  return columns_.at(static_cast<std::size_t>(index));
}

Variant Postgres_Statement::Value(int index, Column_Kind kind) const {
  if (!result_ || row_ < 0 || row_ >= Libpq().PQntuples(result_.get()) || index < 0 ||
      index >= static_cast<int>(columns_.size()) || Libpq().PQgetisnull(result_.get(), row_, index))
    return Variant::Null();
  const std::string_view text(
      Libpq().PQgetvalue(result_.get(), row_, index),
      static_cast<std::size_t>(Libpq().PQgetlength(result_.get(), row_, index)));
  return Pg_Result_Value(text, column_classes_[static_cast<std::size_t>(index)], kind);
}

}  // namespace morvek::detail
