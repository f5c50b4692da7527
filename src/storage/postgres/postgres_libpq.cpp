/*
 * Loads libpq at run time and hands out one table of its functions for the whole process. The
 * first call to Libpq() does the loading and keeps the outcome, good or bad; later calls return
 * the same table or raise the same error.
 */
#include "storage/postgres/postgres_libpq.hpp"

#include <mutex>
#include <string>

#include "common/run_time_library.hpp"
#include "morvek/recordset.hpp"
#include "storage/engine_error.hpp"

namespace morvek::detail {
namespace {

using Loaded = Loaded_Functions<Libpq_Functions>;

// Reports a failure in the returned value instead of throwing, so that the outcome can be kept and
// raised again by each call of Libpq().
Loaded Load_Libpq() {
  Loaded loaded;
  Run_Time_Library library("libpq.so.5", "The PostgreSQL client library", "libpq5");
  Libpq_Functions& f = loaded.functions;
  // The chain stops at the first Bind that returns false, leaving the later pointers unbound, so
  // the table may be used only when failure is empty. A function added to Libpq_Functions needs
  // its own Bind here.
  [[maybe_unused]] const bool all =
      library.Bind("PQclear", f.PQclear) && library.Bind("PQcmdStatus", f.PQcmdStatus) &&
      library.Bind("PQcmdTuples", f.PQcmdTuples) &&
      library.Bind("PQconndefaults", f.PQconndefaults) &&
      library.Bind("PQconnectdbParams", f.PQconnectdbParams) &&
      library.Bind("PQconninfoFree", f.PQconninfoFree) &&
      library.Bind("PQconsumeInput", f.PQconsumeInput) &&
      library.Bind("PQdescribePrepared", f.PQdescribePrepared) &&
      library.Bind("PQerrorMessage", f.PQerrorMessage) && library.Bind("PQexec", f.PQexec) &&
      library.Bind("PQexecParams", f.PQexecParams) &&
      library.Bind("PQexecPrepared", f.PQexecPrepared) && library.Bind("PQfinish", f.PQfinish) &&
      library.Bind("PQfname", f.PQfname) && library.Bind("PQfreemem", f.PQfreemem) &&
      library.Bind("PQftable", f.PQftable) && library.Bind("PQftablecol", f.PQftablecol) &&
      library.Bind("PQftype", f.PQftype) && library.Bind("PQgetisnull", f.PQgetisnull) &&
      library.Bind("PQgetlength", f.PQgetlength) && library.Bind("PQgetvalue", f.PQgetvalue) &&
      library.Bind("PQnfields", f.PQnfields) && library.Bind("PQnotifies", f.PQnotifies) &&
      library.Bind("PQnparams", f.PQnparams) && library.Bind("PQntuples", f.PQntuples) &&
      library.Bind("PQparamtype", f.PQparamtype) && library.Bind("PQprepare", f.PQprepare) &&
      library.Bind("PQreset", f.PQreset) &&
      library.Bind("PQresultErrorField", f.PQresultErrorField) &&
      library.Bind("PQresultErrorMessage", f.PQresultErrorMessage) &&
      library.Bind("PQresultStatus", f.PQresultStatus) &&
      library.Bind("PQsetNoticeProcessor", f.PQsetNoticeProcessor) &&
      library.Bind("PQsocket", f.PQsocket) && library.Bind("PQstatus", f.PQstatus) &&
      library.Bind("PQtransactionStatus", f.PQtransactionStatus);
  // Read after the chain, as this text and not the result of the chain decides whether the load
  // succeeded.
  loaded.failure = library.Failure();
  if (!loaded.failure.empty()) loaded.failure += " (SQLSTATE 08001)";
  return loaded;
}

}  // namespace

// The static is initialised once even when several threads arrive together. A failed load is not
// tried again in this process. Open_Postgres gets its connection through this table, so once a
// session exists the load has succeeded and its noexcept methods do not meet the throw.
const Libpq_Functions& Libpq() {
  static const Loaded loaded = Load_Libpq();
  if (!loaded.failure.empty())
    throw Database_Error(error_number::Database, kConnectionSource, loaded.failure, 0, "08001");
  return loaded.functions;
}

}  // namespace morvek::detail
