#include "storage/postgres/postgres_libpq.hpp"

#include <dlfcn.h>

#include <mutex>
#include <string>

#include "morvek/recordset.hpp"
#include "storage/engine_error.hpp"

namespace morvek::detail {
namespace {

constexpr const char* kLibrary = "libpq.so.5";

template <class Function>
void Load(void* library, const char* name, Function& function) {
  void* symbol = ::dlsym(library, name);
  if (symbol == nullptr)
    throw Database_Error(error_number::Database, kConnectionSource,
                         std::string("The PostgreSQL client library ") + kLibrary + " has no " +
                             name + " (SQLSTATE 08001)",
                         0, "08001");
  function = reinterpret_cast<Function>(symbol);
}

struct Loaded {
  Libpq_Functions functions{};
  std::string failure;  // why it could not be loaded; empty once loaded
};

Loaded Load_Libpq() {
  Loaded loaded;
  // Never closed: connections and results may live until the process ends.
  void* library = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = ::dlerror();
    loaded.failure = std::string("The PostgreSQL client library ") + kLibrary +
                     " cannot be loaded (" + (why != nullptr ? why : "unknown reason") +
                     "); install Debian's libpq5 (SQLSTATE 08001)";
    return loaded;
  }
  try {
    Libpq_Functions& f = loaded.functions;
    Load(library, "PQclear", f.PQclear);
    Load(library, "PQcmdStatus", f.PQcmdStatus);
    Load(library, "PQcmdTuples", f.PQcmdTuples);
    Load(library, "PQconndefaults", f.PQconndefaults);
    Load(library, "PQconnectdbParams", f.PQconnectdbParams);
    Load(library, "PQconninfoFree", f.PQconninfoFree);
    Load(library, "PQconsumeInput", f.PQconsumeInput);
    Load(library, "PQdescribePrepared", f.PQdescribePrepared);
    Load(library, "PQerrorMessage", f.PQerrorMessage);
    Load(library, "PQexec", f.PQexec);
    Load(library, "PQexecParams", f.PQexecParams);
    Load(library, "PQexecPrepared", f.PQexecPrepared);
    Load(library, "PQfinish", f.PQfinish);
    Load(library, "PQfname", f.PQfname);
    Load(library, "PQfreemem", f.PQfreemem);
    Load(library, "PQftable", f.PQftable);
    Load(library, "PQftablecol", f.PQftablecol);
    Load(library, "PQftype", f.PQftype);
    Load(library, "PQgetisnull", f.PQgetisnull);
    Load(library, "PQgetlength", f.PQgetlength);
    Load(library, "PQgetvalue", f.PQgetvalue);
    Load(library, "PQnfields", f.PQnfields);
    Load(library, "PQnotifies", f.PQnotifies);
    Load(library, "PQnparams", f.PQnparams);
    Load(library, "PQntuples", f.PQntuples);
    Load(library, "PQparamtype", f.PQparamtype);
    Load(library, "PQprepare", f.PQprepare);
    Load(library, "PQreset", f.PQreset);
    Load(library, "PQresultErrorField", f.PQresultErrorField);
    Load(library, "PQresultErrorMessage", f.PQresultErrorMessage);
    Load(library, "PQresultStatus", f.PQresultStatus);
    Load(library, "PQsetNoticeProcessor", f.PQsetNoticeProcessor);
    Load(library, "PQsocket", f.PQsocket);
    Load(library, "PQstatus", f.PQstatus);
    Load(library, "PQtransactionStatus", f.PQtransactionStatus);
  } catch (const Database_Error& e) {
    loaded.failure = e.Description();
  }
  return loaded;
}

}  // namespace

const Libpq_Functions& Libpq() {
  static const Loaded loaded = Load_Libpq();
  if (!loaded.failure.empty())
    throw Database_Error(error_number::Database, kConnectionSource, loaded.failure, 0, "08001");
  return loaded.functions;
}

}  // namespace morvek::detail
