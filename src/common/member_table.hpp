#pragma once
// The library's classes dispatch by name with the public morvek::Member_Table
// (morvek/member_table.hpp) and describe their members with it; these are its short
// names inside the library.

#include "common/names.hpp"
#include "morvek/member_table.hpp"

namespace morvek::detail {

using morvek::Date_Value;
using morvek::Member_Table;
using morvek::Put_Value;

inline bool Arg_Missing(const Args& args, std::size_t i) { return Argument_Missing(args, i); }
inline void Require_Args(const Args& args, std::size_t n) { Require_Arguments(args, n); }

// Argument descriptions of the binders.
inline Parameter Optional(const char* name, const char* type = "") {
  return Optional_Argument(name, type);
}
template <class V>
Parameter Optional(const char* name, V default_value, const char* type = "") {
  return Optional_Argument(name, default_value, type);
}
inline Parameter Out(const char* name, const char* type = "") { return Out_Argument(name, type); }
inline Parameter Optional_Out(const char* name, const char* type = "") {
  return Optional_Out_Argument(name, type);
}

}  // namespace morvek::detail
