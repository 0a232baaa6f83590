// The process token: which handles may adjust it, privilege names, and what enabling records.
#include "platform/security/token_privileges.h"

#include <gtest/gtest.h>

#include "platform/base/win_error.h"
#include "platform/kernel/handle_table.h"
#include "platform/system/system_info.h"

namespace {

// Turns process privileges on and off through a token handle and checks what is recorded. Enable
// looks a name up to its LUID and passes that to AdjustTokenPrivileges; the tests then compare the
// outcome with EnabledPrivileges, which takes no handle and answers for the process. Since the
// tests share that record, the fixture resets it before and after each one.
class TokenPrivilegesTest : public ::testing::Test {
 protected:
  void SetUp() override { zel::security::ResetPrivileges(); }
  void TearDown() override { zel::security::ResetPrivileges(); }

  static BOOL Enable(HANDLE token, LPCWSTR name, DWORD attributes = SE_PRIVILEGE_ENABLED) {
    TOKEN_PRIVILEGES tp{};
    tp.PrivilegeCount = 1;
    tp.Privileges[0].Attributes = attributes;
    if (!LookupPrivilegeValueW(nullptr, name, &tp.Privileges[0].Luid)) return FALSE;
    return AdjustTokenPrivileges(token, FALSE, &tp, sizeof tp, nullptr, nullptr);
  }
};

TEST_F(TokenPrivilegesTest, EnablingAndDisablingIsRecordedForTheProcess) {
  HANDLE token = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token));
  ASSERT_TRUE(Enable(token, SE_SHUTDOWN_NAME));
  // TRUE alone does not prove the privilege was set, since the call also returns it with
  // ERROR_NOT_ALL_ASSIGNED, so the last error is checked too.
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  ASSERT_TRUE(Enable(token, u"seloaddriverprivilege"));
  // The list does not follow the order of enabling: shutdown came first here yet stands second.
  // The name given in lower case comes back in its standard spelling.
  EXPECT_EQ(zel::security::EnabledPrivileges(),
            (std::vector<std::u16string>{SE_LOAD_DRIVER_NAME, SE_SHUTDOWN_NAME}));
  ASSERT_TRUE(Enable(token, SE_SHUTDOWN_NAME, 0));
  EXPECT_EQ(zel::security::EnabledPrivileges(), (std::vector<std::u16string>{SE_LOAD_DRIVER_NAME}));
  // With TRUE for disabling all, the new state is ignored and may be null.
  ASSERT_TRUE(AdjustTokenPrivileges(token, TRUE, nullptr, 0, nullptr, nullptr));
  EXPECT_TRUE(zel::security::EnabledPrivileges().empty());
  EXPECT_TRUE(CloseHandle(token));
}

TEST_F(TokenPrivilegesTest, FailuresCarryTheSystemsCodes) {
  HANDLE token = nullptr;
  EXPECT_FALSE(OpenProcessToken(reinterpret_cast<HANDLE>(0x1234), TOKEN_ADJUST_PRIVILEGES, &token));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

  LUID luid{};
  EXPECT_FALSE(LookupPrivilegeValueW(nullptr, u"SeNoSuchPrivilege", &luid));
  EXPECT_EQ(GetLastError(), ERROR_NO_SUCH_PRIVILEGE);
  EXPECT_FALSE(LookupPrivilegeValueW(u"OTHERHOST", SE_SHUTDOWN_NAME, &luid));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  // The name lookup inside Enable succeeds, so the refusal comes from the adjusting: a TOKEN_QUERY
  // handle lacks the right for it.
  EXPECT_FALSE(Enable(token, SE_SHUTDOWN_NAME));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  CloseHandle(token);
  EXPECT_TRUE(zel::security::EnabledPrivileges().empty());

  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, &token));
  TOKEN_PRIVILEGES unknown{1, {{{999, 0}, SE_PRIVILEGE_ENABLED}}};
  EXPECT_TRUE(AdjustTokenPrivileges(token, FALSE, &unknown, sizeof unknown, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_NOT_ALL_ASSIGNED);
  CloseHandle(token);
}

}  // namespace
