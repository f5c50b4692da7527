#pragma once
// libpq, loaded the first time a PostgreSQL connection string is opened rather than linked:
// a host that only ever uses SQLite files does not load the PostgreSQL client and what it
// brings (TLS, Kerberos, LDAP), which would more than double a small program's memory.
// Thread-safe; the library stays loaded for the life of the process.

#include <libpq-fe.h>

namespace morvek::detail {

// The libpq functions the PostgreSQL engine calls, by their own names.
struct Libpq_Functions {
  decltype(&::PQclear) PQclear;
  decltype(&::PQcmdStatus) PQcmdStatus;
  decltype(&::PQcmdTuples) PQcmdTuples;
  decltype(&::PQconndefaults) PQconndefaults;
  decltype(&::PQconnectdbParams) PQconnectdbParams;
  decltype(&::PQconninfoFree) PQconninfoFree;
  decltype(&::PQconsumeInput) PQconsumeInput;
  decltype(&::PQdescribePrepared) PQdescribePrepared;
  decltype(&::PQerrorMessage) PQerrorMessage;
  decltype(&::PQexec) PQexec;
  decltype(&::PQexecParams) PQexecParams;
  decltype(&::PQexecPrepared) PQexecPrepared;
  decltype(&::PQfinish) PQfinish;
  decltype(&::PQfname) PQfname;
  decltype(&::PQfreemem) PQfreemem;
  decltype(&::PQftable) PQftable;
  decltype(&::PQftablecol) PQftablecol;
  decltype(&::PQftype) PQftype;
  decltype(&::PQgetisnull) PQgetisnull;
  decltype(&::PQgetlength) PQgetlength;
  decltype(&::PQgetvalue) PQgetvalue;
  decltype(&::PQnfields) PQnfields;
  decltype(&::PQnotifies) PQnotifies;
  decltype(&::PQnparams) PQnparams;
  decltype(&::PQntuples) PQntuples;
  decltype(&::PQparamtype) PQparamtype;
  decltype(&::PQprepare) PQprepare;
  decltype(&::PQreset) PQreset;
  decltype(&::PQresultErrorField) PQresultErrorField;
  decltype(&::PQresultErrorMessage) PQresultErrorMessage;
  decltype(&::PQresultStatus) PQresultStatus;
  decltype(&::PQsetNoticeProcessor) PQsetNoticeProcessor;
  decltype(&::PQsocket) PQsocket;
  decltype(&::PQstatus) PQstatus;
  decltype(&::PQtransactionStatus) PQtransactionStatus;
};

// libpq (libpq.so.5), loaded on first use. Raises error_number::Database (state 08001)
// naming the library and the loader's reason when it cannot be loaded, or lacks one of
// the functions.
const Libpq_Functions& Libpq();

}  // namespace morvek::detail
