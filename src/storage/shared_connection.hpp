#pragma once
// The shared connection string: one text per thread, empty until set on that thread.
// Every persistent operation opens its connection with the calling thread's copy.

#include <string>

namespace morvek::detail {

// A copy of the calling thread's shared connection string.
std::string Get_Connection_String();
// The calling thread's shared connection string itself, valid until it is set again.
const std::string& Current_Connection_String() noexcept;
// Replaces the calling thread's shared connection string; other threads keep theirs.
void Set_Connection_String(const std::string& value);

}  // namespace morvek::detail
