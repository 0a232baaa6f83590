// FormatMessageW from the system table: Win32 errors, their HRESULT form, COM results, and the
// failures of an unknown code, a small buffer and other sources.
#include "platform/system/system_messages.h"

#include <gtest/gtest.h>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"

namespace {

// Looks up message texts in the system table through FormatMessageW, with Text wrapping the
// successful lookups and direct calls checking the failures. Inserts are ignored because no
// arguments are passed.
constexpr DWORD kFromSystem = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;

// The returned length leaves out the NUL, so it gives the string's exact size; a failed lookup
// returns 0 and yields an empty string.
std::u16string Text(DWORD code) {
  WCHAR buffer[512] = {};
  const DWORD n = FormatMessageW(kFromSystem, nullptr, code, 0, buffer, 512, nullptr);
  return std::u16string(buffer, n);
}

TEST(SystemMessages, Win32ErrorsAndTheirHresultsShareATextEndedByALineBreak) {
  EXPECT_EQ(Text(ERROR_ACCESS_DENIED), u"Access is denied.\r\n");
  // The HRESULT form of error 5 is 0x80070005, and it must lead to the same text as the plain
  // code.
  EXPECT_EQ(Text(static_cast<DWORD>(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED))), u"Access is denied.\r\n");
  EXPECT_EQ(Text(static_cast<DWORD>(E_FAIL)), u"Unspecified error.\r\n");
}

TEST(SystemMessages, UnknownCodesSmallBuffersAndOtherSourcesFail) {
  WCHAR buffer[8] = {};
  EXPECT_EQ(FormatMessageW(kFromSystem, nullptr, 0x8FFF0001, 0, buffer, 8, nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_MR_MID_NOT_FOUND);
  // The text is 19 units with its line break, too long for 8, and it is refused rather than cut.
  EXPECT_EQ(FormatMessageW(kFromSystem, nullptr, ERROR_ACCESS_DENIED, 0, buffer, 8, nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_STRING, nullptr, 0, 0, buffer, 8, nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
