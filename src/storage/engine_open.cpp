// Choosing and opening the engine a connection string names.

#include "storage/connection_string.hpp"
#include "storage/engine.hpp"
#include "storage/engine_registry.hpp"

namespace morvek::detail {

std::unique_ptr<Engine_Connection> Open_Engine(const std::string& connection_string,
                                               const char* source) {
  // Only the parsed settings appear in texts, and only as Printable_Setting shows them:
  // the string itself may hold a password.
  const Connection_Settings settings = Parse_Connection_String(connection_string);
  return Engine_For(settings, source).open(settings, source);
}

}  // namespace morvek::detail
