// Look-ups over all service and application entries: by security id and by service class
// (with the variants mapped to the entry that serves them), the fallbacks, and the reset of
// the headset services' start flag.
#include "config/service_lookup.h"

#include <gtest/gtest.h>

#include <string>

#include "appsvc_test_support.h"
#include "config/app_service_settings.h"
#include "config_test_support.h"
#include "platform/registry/test_registry.h"

using namespace appsvc_test;
using namespace config_test;

namespace {

// Runs the look-ups against registry entries seeded in a test registry, mostly through the
// fixture, which writes five services before each of its tests. Each look-up gets a UUID or a
// security id and fills a caller's buffer or DWORD, so the tests check the return value together
// with what is left in that output. Service 0001 and 0005 share both UUID and security id, which
// makes the choice among duplicates visible. The tests outside the fixture seed their own keys, or
// none at all.
const std::u16string kServices = kServicesKeyPath;
const std::u16string kApps = kApplicationsKeyPath;

class ServiceLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    Seed(u"0001", 0x1101, u"Serial Port", 3);
    Seed(u"0002", 0x1102, u"LAN Access", 4);
    Seed(u"0003", 0x1108, u"Headset", 5);
    Seed(u"0004", 0x1112, u"Audio Gateway", 6);
    Seed(u"0005", 0x1101, u"Second Serial Port", 3);
  }
  // SeedEntry gets no security id, so the value is added afterwards under the same subkey. The
  // path must match the one SeedEntry used, or the id would end up in a separate key.
  static void Seed(const std::u16string& key, DWORD uuid, const std::u16string& name, DWORD securityId) {
    SeedEntry(kServices, key, uuid, name);
    SetDword(HKEY_CURRENT_USER, kServices + u"\\" + key, u"SecurityId", securityId);
  }
  // Built before SetUp runs, so the seeding already goes to the test registry. Each test gets a
  // new fixture object and with it its own set of entries.
  zel::registry::ScopedTestRegistry reg;
};

struct NameCase {
  DWORD uuid;
  const char16_t* expected;  // empty: not found
};

TEST_F(ServiceLookup, NameByUuidMapsTheVariantsToTheEntryThatServesThem) {
  const NameCase cases[] = {
      {0x1101, u"Serial Port"},   {0x1102, u"LAN Access"},    {0x1115, u"LAN Access"},    {0x1116, u"LAN Access"},
      {0x1117, u"LAN Access"},    {0x1108, u"Headset"},       {0x110B, u"Headset"},       {0x111E, u"Headset"},
      {0x1112, u"Audio Gateway"}, {0x110A, u"Audio Gateway"}, {0x111F, u"Audio Gateway"}, {0x1105, u""},
  };
  for (const NameCase& c : cases) {
    // Starting from "stale" shows that a miss empties the buffer: for 0x1105 the call must answer
    // false and leave an empty string, not the old text.
    WCHAR szName[260] = u"stale";
    EXPECT_EQ(GetServiceNameByUuid(c.uuid, szName, 260), c.expected[0] != 0) << std::hex << c.uuid;
    EXPECT_EQ(std::u16string(szName), c.expected) << std::hex << c.uuid;
  }
}

TEST_F(ServiceLookup, SecurityIdAndUuidOfTheFirstMatchingEntry) {
  DWORD uuid = 0;
  EXPECT_TRUE(GetServiceUuidBySecurityId(3, &uuid));
  EXPECT_EQ(uuid, 0x1101u);
  DWORD securityId = 0;
  EXPECT_TRUE(GetServiceSecurityIdByUuid(0x1108, &securityId));
  EXPECT_EQ(securityId, 5u);
  EXPECT_FALSE(GetServiceSecurityIdByUuid(0x1105, &securityId));
  WCHAR szName[260];
  // Entries 0001 and 0005 both have id 3 and UUID 0x1101, so only the name can show that the first
  // one was taken.
  EXPECT_TRUE(GetServiceNameBySecurityId(3, szName, 260));
  EXPECT_EQ(std::u16string(szName), u"Serial Port");
  EXPECT_FALSE(GetServiceNameBySecurityId(99, szName, 260));
  EXPECT_EQ(szName[0], u'\0');
}

TEST_F(ServiceLookup, UnmatchedSecurityId31StillAnswersSynchronisation) {
  DWORD uuid = 0;
  EXPECT_TRUE(GetServiceUuidBySecurityId(31, &uuid));
  EXPECT_EQ(uuid, 0x1104u);
  // The 7 is a marker: a failed look-up must leave the caller's UUID alone, and id 30 has no
  // fallback as 31 has.
  uuid = 7;
  EXPECT_FALSE(GetServiceUuidBySecurityId(30, &uuid));
  EXPECT_EQ(uuid, 7u);
  // Once an entry really has id 31, its own UUID 0x1234 wins over the fallback 0x1104.
  Seed(u"0006", 0x1234, u"Custom", 31);
  EXPECT_TRUE(GetServiceUuidBySecurityId(31, &uuid));
  EXPECT_EQ(uuid, 0x1234u);
}

TEST_F(ServiceLookup, NameThatDoesNotFitTheBufferIsNotCut) {
  WCHAR szSmall[6] = u"stale";
  // "LAN Access" needs 11 characters with its terminator and the buffer holds 6, so the answer is
  // false and an empty string.
  EXPECT_FALSE(GetServiceNameByUuid(0x1102, szSmall, 6));
  EXPECT_EQ(szSmall[0], u'\0');
}

TEST(ServiceLookupMissingKey, AnswersFalseAndAnEmptyName) {
  zel::registry::ScopedTestRegistry reg;
  WCHAR szName[260] = u"stale";
  EXPECT_FALSE(GetServiceNameByUuid(0x1101, szName, 260));
  EXPECT_EQ(szName[0], u'\0');
  DWORD value = 0;
  EXPECT_FALSE(GetServiceSecurityIdByUuid(0x1101, &value));
  EXPECT_FALSE(ResetHeadsetServicesAuto());
}

// The query for 0x1116 is answered by the entry of class 0x1102. Unlike the service look-up, a
// miss here keeps the previous text in the buffer.
TEST(ApplicationNames, FirstEntryOfTheClassWithTheLanAccessVariantsMapped) {
  zel::registry::ScopedTestRegistry reg;
  SeedEntry(kApps, u"0001", 0x1102, u"LAN client");
  SeedEntry(kApps, u"0002", 0x1105, u"Push client");
  WCHAR szName[260] = u"stale";
  EXPECT_TRUE(GetAppNameByUuid(0x1116, szName, 260));
  EXPECT_EQ(std::u16string(szName), u"LAN client");
  EXPECT_TRUE(GetAppNameByUuid(0x1105, szName, 260));
  EXPECT_EQ(std::u16string(szName), u"Push client");
  EXPECT_FALSE(GetAppNameByUuid(0x1108, szName, 260));
  EXPECT_EQ(std::u16string(szName), u"Push client");  // unchanged when none has it
  // An entry for 0x1105 exists, so it is the missing buffer that makes this call fail.
  EXPECT_FALSE(GetAppNameByUuid(0x1105, nullptr, 0));
}

TEST(HeadsetAutoStart, ResetOnlyTouchesHeadsetClassesThatHaveItSet) {
  zel::registry::ScopedTestRegistry reg;
  struct Entry {
    const char16_t* key;
    DWORD uuid;
    DWORD autoStart;
    DWORD expectedAfter;
  };
  // Row 0005 is set but is no headset class and must stay 1; row 0006 is a headset class that is
  // already 0.
  const Entry entries[] = {
      {u"0001", 0x1108, 1, 0}, {u"0002", 0x1112, 1, 0}, {u"0003", 0x111E, 1, 0},
      {u"0004", 0x111F, 1, 0}, {u"0005", 0x1101, 1, 1}, {u"0006", 0x1108, 0, 0},
  };
  for (const Entry& e : entries) {
    SeedEntry(kServices, e.key, e.uuid);
    SetDword(HKEY_CURRENT_USER, kServices + u"\\" + e.key, u"Auto", e.autoStart);
  }
  EXPECT_TRUE(ResetHeadsetServicesAuto());
  for (const Entry& e : entries) {
    const auto stored = GetValue(HKEY_CURRENT_USER, kServices + u"\\" + e.key, u"Auto");
    ASSERT_TRUE(stored.has_value());
    // A DWORD is stored with its low byte first, so the first byte is enough to tell 0 from 1.
    EXPECT_EQ(stored->data[0], e.expectedAfter) << zel::text::Utf16ToUtf8(e.key);
  }
  EXPECT_FALSE(ResetHeadsetServicesAuto());  // nothing left to reset
}

}  // namespace
