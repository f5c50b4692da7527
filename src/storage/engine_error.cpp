/*
 * Throws the record-access layer's own failures as Database_Error, without an engine code.
 */
#include "storage/engine_error.hpp"

namespace morvek::detail {

void Raise_Storage_Error(std::int32_t number, const char* source, std::string description) {
  throw Database_Error(number, source, std::move(description));
}

}  // namespace morvek::detail
