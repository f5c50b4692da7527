#pragma once
// The error number a call raises, for table-driven error checks (0 when it raises none).

#include <cstdint>

#include <gtest/gtest.h>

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

// Checks that `call` raises error `number` (the description is shown when it differs).
template <class Call>
void Expect_Error(std::int32_t number, Call&& call) {
  try {
    call();
    ADD_FAILURE() << "no error, expected " << number;
  } catch (const Error& e) {
    EXPECT_EQ(e.Number(), number) << e.Description();
  }
}

}  // namespace morvek::test
