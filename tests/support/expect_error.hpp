#pragma once
// The error number a call raises, for table-driven error checks (0 when it raises none).

#include <cstdint>

#include "morvek/error.hpp"

namespace morvek::test {

template <class Call>
std::int32_t Error_Number_Of(Call&& call) {
  try {
    call();
  } catch (const Error& e) {
    return e.Number();
  }
  return 0;
}

}  // namespace morvek::test
