// The environment: case-insensitive names, the size rules, removal, the Windows-folder
// variables and the copy kept in the host environment.
#include "platform/process/environment.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "platform/base/win_error.h"
#include "platform/kernel/handle_table.h"
#include "tests/platform/file/sandbox.h"

namespace {

// Sets, reads and removes variables through the Win32 calls and, in the first test, looks at the
// host's getenv after each change. Get folds a missing variable, an empty value and a value too
// long for its 300-unit buffer into one marker, so that a test can compare plain strings. The
// environment belongs to the whole process, so TearDown removes both names the tests set before it
// hands over to the sandbox's own TearDown.
std::u16string Get(const char16_t* name) {
  WCHAR buffer[300];
  const DWORD n = GetEnvironmentVariableW(name, buffer, 300);
  return n == 0 || n >= 300 ? u"<unset>" : std::u16string(buffer, n);
}

class EnvironmentTest : public zel::file::SandboxTest {
 protected:
  void TearDown() override {
    SetEnvironmentVariableW(u"ZelEnvTest", nullptr);
    SetEnvironmentVariableW(u"windir", nullptr);
    SandboxTest::TearDown();
  }
};

TEST_F(EnvironmentTest, NamesCompareWithoutCaseAndChangesReachTheHost) {
  ASSERT_TRUE(SetEnvironmentVariableW(u"ZelEnvTest", u"one"));
  EXPECT_EQ(Get(u"ZELENVTEST"), u"one");
  EXPECT_STREQ(getenv("ZelEnvTest"), "one");
  // The same variable under a new spelling. Names in the host environment differ by case, so the
  // old entry has to go or getenv would still find "one" under it.
  ASSERT_TRUE(SetEnvironmentVariableW(u"zelenvtest", u"two"));
  EXPECT_EQ(Get(u"ZelEnvTest"), u"two");
  EXPECT_EQ(getenv("ZelEnvTest"), nullptr) << "the old spelling is gone from the host";
  EXPECT_STREQ(getenv("zelenvtest"), "two");
  ASSERT_TRUE(SetEnvironmentVariableW(u"ZELENVTEST", nullptr));
  EXPECT_EQ(GetEnvironmentVariableW(u"ZelEnvTest", nullptr, 0), 0u);
  EXPECT_EQ(GetLastError(), ERROR_ENVVAR_NOT_FOUND);
  EXPECT_EQ(getenv("zelenvtest"), nullptr);
}

TEST_F(EnvironmentTest, ShortBuffersGetTheSizeNeededWithTheNul) {
  ASSERT_TRUE(SetEnvironmentVariableW(u"ZelEnvTest", u"abcdef"));
  WCHAR buffer[8] = {u'x'};
  // Six characters need seven units with the NUL: a size of 6 is one short and returns 7, while a
  // size of 7 succeeds and returns 6, the length without the NUL.
  EXPECT_EQ(GetEnvironmentVariableW(u"ZelEnvTest", buffer, 6), 7u);
  EXPECT_EQ(buffer[0], u'x') << "nothing written";
  EXPECT_EQ(GetEnvironmentVariableW(u"ZelEnvTest", nullptr, 0), 7u);
  EXPECT_EQ(GetEnvironmentVariableW(u"ZelEnvTest", buffer, 7), 6u);
  EXPECT_EQ(std::u16string(buffer), u"abcdef");
}

TEST_F(EnvironmentTest, WindowsFolderVariablesDefaultToTheLayoutUnlessSet) {
  EXPECT_EQ(Get(u"SystemRoot"), u"C:\\Windows");
  EXPECT_EQ(Get(u"WINDIR"), u"C:\\Windows");
  ASSERT_TRUE(SetEnvironmentVariableW(u"windir", u"D:\\Win"));
  EXPECT_EQ(Get(u"windir"), u"D:\\Win");
}

TEST_F(EnvironmentTest, InvalidNamesAreRefused) {
  for (const char16_t* name : {static_cast<const char16_t*>(nullptr), u"", u"A=B"}) {
    SetLastError(0);
    EXPECT_FALSE(SetEnvironmentVariableW(name, u"v"));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
}

}  // namespace
