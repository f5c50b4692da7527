#pragma once
// The PostgreSQL engine's line in the engine registry.

#include "storage/engine_registry.hpp"

namespace morvek::detail {

const Engine_Entry& Postgres_Engine_Entry();

}  // namespace morvek::detail
