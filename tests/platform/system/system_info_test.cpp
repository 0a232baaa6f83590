// The version check (hierarchical comparison of major, minor and service pack), the 9x
// platform, and the nation and locale answers with their size rules.
#include "platform/system/system_info.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/base/win_error.h"
#include "platform/kernel/handle_table.h"

namespace {

// Sets a pretend Windows version, nation and system locale, then checks that the system calls
// answer from them. Version checks go through VerifyVersionInfoW with a condition mask, while
// GetVersionExW reports the values directly. All three settings are global, so TearDown returns
// each to its default and the tests can run in any order.
class SystemInfoTest : public ::testing::Test {
 protected:
  void TearDown() override {
    zel::system::SetOsVersion({});
    zel::system::SetUserNation(244);
    zel::system::SetSystemLocaleNation(244);
  }
};

// VerSetConditionMask adds one field's condition to the mask it is given, so the result is fed
// back in for each field. The type mask passed to VerifyVersionInfoW must name the same fields,
// since a field without a condition is a bad argument.
bool AtLeast(DWORD major, DWORD minor, WORD sp) {
  OSVERSIONINFOEXW wanted{};
  wanted.dwOSVersionInfoSize = sizeof wanted;
  wanted.dwMajorVersion = major;
  wanted.dwMinorVersion = minor;
  wanted.wServicePackMajor = sp;
  ULONGLONG mask = 0;
  for (DWORD field : {VER_MAJORVERSION, VER_MINORVERSION, VER_SERVICEPACKMAJOR})
    mask = VerSetConditionMask(mask, field, VER_GREATER_EQUAL);
  return VerifyVersionInfoW(&wanted, VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR, mask) != FALSE;
}

TEST_F(SystemInfoTest, VersionFieldsCompareAsOneVersion) {
  struct Case {
    DWORD major, minor;
    WORD sp;
    DWORD wantMajor, wantMinor;
    WORD wantSp;
    bool atLeast;
  } cases[] = {{6, 1, 0, 6, 1, 0, true},  {6, 1, 0, 6, 2, 0, false}, {10, 0, 0, 6, 3, 0, true},
               {6, 0, 2, 6, 0, 1, true},  {6, 0, 0, 6, 0, 1, false}, {5, 2, 3, 6, 0, 0, false},
               {6, 1, 0, 6, 0, 2, true}};  // a higher minor outweighs a lower service pack
  // The first differing field decides. 10.0 passes against 6.3 because 10 > 6 and the minor
  // numbers no longer count; 5.2 sp3 fails against 6.0 because 5 < 6, whatever its service pack.
  for (const auto& c : cases) {
    zel::system::SetOsVersion({.major = c.major, .minor = c.minor, .servicePackMajor = c.sp});
    EXPECT_EQ(AtLeast(c.wantMajor, c.wantMinor, c.wantSp), c.atLeast)
        << c.major << "." << c.minor << " sp" << c.sp << " vs " << c.wantMajor << "." << c.wantMinor;
    // The last error has a meaning only after a failed check, so passing rows skip it.
    if (!c.atLeast) {
      EXPECT_EQ(GetLastError(), ERROR_OLD_WIN_VERSION);
    }
  }
}

TEST_F(SystemInfoTest, ProductTypePlatformAndBadArguments) {
  zel::system::SetOsVersion({.productType = VER_NT_SERVER});
  OSVERSIONINFOEXW wanted{};
  wanted.dwOSVersionInfoSize = sizeof wanted;
  wanted.wProductType = VER_NT_SERVER;
  EXPECT_TRUE(VerifyVersionInfoW(&wanted, VER_PRODUCT_TYPE, VerSetConditionMask(0, VER_PRODUCT_TYPE, VER_EQUAL)));
  wanted.wProductType = VER_NT_WORKSTATION;
  EXPECT_FALSE(VerifyVersionInfoW(&wanted, VER_PRODUCT_TYPE, VerSetConditionMask(0, VER_PRODUCT_TYPE, VER_EQUAL)));
  // wProductType still holds the mismatching workstation value, but only fields named in the type
  // mask are compared, so this check passes.
  wanted.dwPlatformId = VER_PLATFORM_WIN32_NT;
  EXPECT_TRUE(VerifyVersionInfoW(&wanted, VER_PLATFORMID, VerSetConditionMask(0, VER_PLATFORMID, VER_EQUAL)));
  // A check that names no fields is an error, not a trivial success.
  EXPECT_FALSE(VerifyVersionInfoW(&wanted, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_BAD_ARGUMENTS);
  EXPECT_FALSE(VerifyVersionInfoW(&wanted, VER_MAJORVERSION, 0)) << "a field without a condition";
  EXPECT_EQ(GetLastError(), ERROR_BAD_ARGUMENTS);
}

TEST_F(SystemInfoTest, NinetyFivePlatformIsReported) {
  zel::system::SetOsVersion({.platformId = VER_PLATFORM_WIN32_WINDOWS, .major = 4, .minor = 10});
  OSVERSIONINFOEXW info{};
  // The size must be filled in before the call, as it tells GetVersionExW which structure it was
  // given.
  info.dwOSVersionInfoSize = sizeof info;
  ASSERT_TRUE(GetVersionExW(&info));
  EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_WINDOWS);
  EXPECT_EQ(info.dwMinorVersion, 10u);
}

TEST_F(SystemInfoTest, NationAndLocaleAnswerWithTheSizeRules) {
  EXPECT_EQ(GetUserGeoID(GEOCLASS_NATION), 244);
  EXPECT_EQ(GetUserGeoID(14 /* region */), GEOID_NOT_AVAILABLE);
  ASSERT_TRUE(zel::system::SetUserNation(84));
  // The refused nation must leave 84 in force, which the "FR" answer below confirms.
  EXPECT_FALSE(zel::system::SetUserNation(9999));
  char text[8] = {};
  // With no buffer the call returns the room needed, two letters and a NUL, the same count it
  // returns after writing.
  EXPECT_EQ(GetGeoInfoA(GetUserGeoID(GEOCLASS_NATION), GEO_ISO2, nullptr, 0, 0x409), 3);
  EXPECT_EQ(GetGeoInfoA(GetUserGeoID(GEOCLASS_NATION), GEO_ISO2, text, sizeof text, 0x409), 3);
  EXPECT_STREQ(text, "FR");
  // Two bytes would hold the letters but not the NUL, so nothing short of 3 is enough.
  EXPECT_EQ(GetGeoInfoA(84, GEO_ISO2, text, 2, 0x409), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(GetGeoInfoA(9999, GEO_ISO2, text, sizeof text, 0x409), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(GetGeoInfoA(84, 8 /* GEO_NATION */, text, sizeof text, 0x409), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);

  // The system locale's nation is kept apart from the user's: 45 answers "86" for the system
  // default while 84 still answers "33" for the user default.
  ASSERT_TRUE(zel::system::SetSystemLocaleNation(45));
  EXPECT_EQ(GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_ICOUNTRY, text, sizeof text), 3);
  EXPECT_STREQ(text, "86");
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, text, sizeof text), 3);
  EXPECT_STREQ(text, "33") << "the user's nation";
  // A specific locale identifier is refused, unlike the two default constants above.
  EXPECT_EQ(GetLocaleInfoA(0x0407, LOCALE_ICOUNTRY, text, sizeof text), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
