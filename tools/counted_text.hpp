#pragma once
// A count with its noun in the right number: "1 fix", "2 fixes", "0 events".

#include <cstddef>
#include <string>

namespace morvek::tool {

inline std::string Counted(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace morvek::tool
