#pragma once
// A test-case name from a case's description: letters and digits kept, the rest "_".

#include <cctype>
#include <string>

namespace morvek::test {

inline std::string Case_Name(const char* what) {
  std::string name;
  for (const char* p = what; *p; ++p)
    name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
}

}  // namespace morvek::test
