// The ANSI code page comes from VELTRIX_ACP at first use. Each case runs in a fresh child
// process, since the setting is read once per process.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/text/code_page.h"

namespace {

// Exits 0 when the first GetACP() of a fresh process, with VELTRIX_ACP set to value, is expected.
void ExitWithAnsiCodePageCheck(const char* value, UINT expected) {
  setenv("VELTRIX_ACP", value, 1);
  std::exit(GetACP() == expected ? 0 : 1);
}

TEST(AnsiCodePageEnvironment, NamesTheCodePage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ExitWithAnsiCodePageCheck("1251", 1251), testing::ExitedWithCode(0), "");
  EXPECT_EXIT(ExitWithAnsiCodePageCheck("65001", CP_UTF8), testing::ExitedWithCode(0), "");
}

TEST(AnsiCodePageEnvironment, FallsBackTo1252WhenUnusable) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ExitWithAnsiCodePageCheck("12345", 1252), testing::ExitedWithCode(0), "");
  EXPECT_EXIT(ExitWithAnsiCodePageCheck("1251x", 1252), testing::ExitedWithCode(0), "");
  EXPECT_EXIT(ExitWithAnsiCodePageCheck("", 1252), testing::ExitedWithCode(0), "");
}

}  // namespace
