#pragma once
// The library's classes dispatch by name with the public morvek::Member_Table
// (morvek/member_table.hpp); these are its short names inside the library.

#include "common/names.hpp"
#include "morvek/member_table.hpp"

namespace morvek::detail {

using morvek::Member_Table;
using morvek::Put_Value;

inline Variant& Arg(Args& args, std::size_t i) { return Argument(args, i); }
inline bool Arg_Missing(const Args& args, std::size_t i) { return Argument_Missing(args, i); }
inline void Require_Args(const Args& args, std::size_t n) { Require_Arguments(args, n); }

}  // namespace morvek::detail
