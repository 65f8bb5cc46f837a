#include "platform/shared_library.h"

#include <gtest/gtest.h>

#include <bit>

namespace jubilot::platform {
namespace {

TEST(SharedLibrary, AFunctionOfALibraryThatIsThereIsFoundAndAMissingOneIsNot) {
  // The C library is in every process.
  using Length = unsigned long (*)(const char*);
  void* const found = sharedLibraryFunction("libc.so.6", "strlen");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(std::bit_cast<Length>(found)("jubilot"), 7u);
  EXPECT_EQ(sharedLibraryFunction("libc.so.6", "no_such_function_here"), nullptr);
  EXPECT_EQ(sharedLibraryFunction("libno-such-library.so.0", "strlen"), nullptr);
  // Asked again, the missing library stays missing.
  EXPECT_EQ(sharedLibraryFunction("libno-such-library.so.0", "strlen"), nullptr);
}

}  // namespace
}  // namespace jubilot::platform
