/*
 * Opens shared libraries by name at run time and takes functions out of them by symbol name. The
 * first failure is kept in the object as text, and from then on the object refuses further binds.
 */
#include "common/run_time_library.hpp"

#include <gtest/gtest.h>

namespace morvek::detail {
namespace {

TEST(Run_Time_Library, BindsTheFunctionsOfALibraryThatOpens) {
  Run_Time_Library library("libc.so.6", "The C library", "libc6");
  size_t (*length)(const char*) = nullptr;
  ASSERT_TRUE(library.Opened());
  ASSERT_TRUE(library.Bind("strlen", length));
  EXPECT_EQ(length("morvek"), 6u);
  EXPECT_EQ(library.Failure(), "");
}

TEST(Run_Time_Library, TheFirstFailureIsTheOneReported) {
  Run_Time_Library missing("libno-such-library.so.9", "The test library", "no-such-package");
  void (*function)() = nullptr;
  EXPECT_FALSE(missing.Opened());
  EXPECT_FALSE(missing.Bind("strlen", function));
  EXPECT_EQ(
      missing.Failure().rfind("The test library libno-such-library.so.9 cannot be loaded (", 0),
      0u);
  EXPECT_NE(missing.Failure().find("); install Debian's no-such-package"), std::string::npos);

  Run_Time_Library c("libc.so.6", "The C library", "libc6");
  EXPECT_FALSE(c.Bind("no_such_function_here", function));
  // The C library does have strlen, as the first test shows, so this refusal comes from the failed
  // bind before it.
  EXPECT_FALSE(c.Bind("strlen", function));  // later binds keep the first failure
  EXPECT_EQ(c.Failure(), "The C library libc.so.6 has no no_such_function_here");
  EXPECT_EQ(function, nullptr);
}

}  // namespace
}  // namespace morvek::detail
