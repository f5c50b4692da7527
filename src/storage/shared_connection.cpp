#include "storage/shared_connection.hpp"

namespace morvek::detail {
namespace {

// Per thread, as a host may use the library on several threads with different databases.
std::string& Thread_Connection_String() {
  thread_local std::string text;
  return text;
}

}  // namespace

std::string Get_Connection_String() { return Thread_Connection_String(); }

const std::string& Current_Connection_String() noexcept { return Thread_Connection_String(); }

void Set_Connection_String(const std::string& value) { Thread_Connection_String() = value; }

}  // namespace morvek::detail
