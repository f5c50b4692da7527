// Database: the by-name face of the shared connection string.

#include "morvek/database.hpp"

#include <dlfcn.h>

#include "common/class_registration.hpp"
#include "common/member_table.hpp"
#include "storage/connection_cache.hpp"
#include "storage/connection_string.hpp"
#include "storage/shared_connection.hpp"

namespace morvek {
namespace {

const detail::Class_Registration<Database> registration("Morvek.Database");

// The folder of the file this code was loaded from, without a trailing "/".
std::string Library_Folder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&Library_Folder), &info) == 0 || info.dli_fname == nullptr)
    return ".";
  const std::string file = info.dli_fname;
  const auto slash = file.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "";
  return file.substr(0, slash);
}

}  // namespace

Database::Database()
    : default_("Provider=Microsoft.Jet.OLEDB.4.0;Password=;Data Source=" +
               detail::Quote_Connection_Value(Library_Folder() + "/Morvek.mdb") +
               ";Persist Security Info=True") {}

std::shared_ptr<Database> Database::Create() { return std::make_shared<Database>(); }

std::string Database::ConnectionString() const { return detail::Get_Connection_String(); }

void Database::Set_ConnectionString(const Variant& value) {
  // Convert first: a value without a text form raises and the old string stays.
  detail::Set_Connection_String(value.To_String());
}

void Close_Thread_Connections() noexcept { detail::Close_Thread_Connections(); }

namespace {

const detail::Member_Table<Database>& Members() {
  static const auto table = [] {
    detail::Member_Table<Database> t;
    t.Property("ConnectionString", &Database::ConnectionString, &Database::Set_ConnectionString,
               "The calling thread's shared connection string, e.g. \"Data "
               "Source=/var/lib/app/morvek.db\" (94 for Null)");
    return t;
  }();
  return table;
}

}  // namespace

Variant Database::Invoke(std::string_view member, Invoke_Kind kind, Args& args) {
  return Members().Invoke(*this, member, kind, args);
}

const Member_List& Database::Describe() const { return Members().Describe(); }

}  // namespace morvek
