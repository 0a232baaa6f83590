// CBTServiceCacheCfg: locating and numbering entries, the cached-name walks, removal and purge.
#include "config/service_cache_settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "config_test_support.h"
#include "platform/registry/test_registry.h"

using namespace config_test;

namespace {

// Fills a device's record in the machine hive with numbered service entries, then looks them up,
// names, removes and purges them through CBTServiceCacheCfg and the free functions. Constructing
// with a key name addresses that entry directly, while constructing with a service name and UUID
// searches the existing entries and otherwise picks the lowest free number. That search runs in
// the constructor, so entries must be seeded before the object is built. Nothing is written until
// Save.
constexpr BYTE kAddress[6] = {0x00, 0x1a, 0x7d, 0xda, 0x71, 0x13};
// The six address bytes above, in array order, as lowercase hex with colons.
const std::u16string kRecord = u"Software\\Veltrix\\BTConfig\\Devices\\00:1a:7d:da:71:13";

struct Entry {
  std::u16string key;
  const char* name;
  DWORD uuid;
  DWORD security;
  DWORD connection;
};

// Writes the entries under exactly the given keys. It uses the key constructor because the
// searching one would choose the numbers itself, and the cases with gaps depend on fixed numbers.
void Seed(const std::vector<Entry>& entries) {
  for (const Entry& e : entries) {
    CBTServiceCacheCfg cfg(kAddress, e.key.c_str());
    std::strcpy(cfg.m_szServiceNameUTF8, e.name);
    cfg.m_dwUUID = e.uuid;
    cfg.m_dwSecurity = e.security;
    cfg.m_dwDefaultConnection = e.connection;
    ASSERT_EQ(cfg.Save(), ERROR_SUCCESS);
  }
}

// Names, UUIDs and security values all differ, so the security value found by a lookup tells which
// entry it came from.
const std::vector<Entry> kTwoEntries = {{u"0", "Serial Port", 0x1101, 1, 0},
                                        {u"1", "OBEX FILE TRANSFER", 0x1106, 2, 1}};

// One lookup: the entries present beforehand, the name and UUID asked for, and the key and
// security value expected. A security value of 0 goes with a new entry, since nothing was there to
// load it from.
struct LocateCase {
  const char* label;
  std::vector<Entry> existing;
  const char* name;
  DWORD uuid;
  std::u16string expectedKey;
  DWORD expectedSecurity;
};

class LocateEntry : public ::testing::TestWithParam<LocateCase> {};

TEST_P(LocateEntry, FindsTheServicesEntryOrNamesAFreeOne) {
  zel::registry::ScopedTestRegistry reg;
  const LocateCase& c = GetParam();
  Seed(c.existing);
  CBTServiceCacheCfg cfg(kAddress, c.name, c.uuid);
  EXPECT_EQ(std::u16string(cfg.m_szKeyName), c.expectedKey);
  EXPECT_EQ(cfg.m_dwSecurity, c.expectedSecurity);
  // The object keeps the name as it was asked for, even when the entry found spells it
  // differently: "obex file transfer" stays in lower case.
  EXPECT_STREQ(cfg.m_szServiceNameUTF8, c.name);
  EXPECT_EQ(cfg.m_hBaseKey, HKEY_LOCAL_MACHINE);
}

// A match needs the same UUID and a name that is equal or the start of the stored one, ignoring
// case. "serial" with 0x1101 finds "Serial Port" at "0", but "OBEX" with 0x1105 does not find the
// entry with 0x1106. An equal name beats an earlier longer one, and an empty name matches nothing
// although it starts every text. Without a match the first unused number is taken: "0" and "2" in
// use give "1".
INSTANTIATE_TEST_SUITE_P(
    Table, LocateEntry,
    ::testing::Values(
        LocateCase{"neither_matches", kTwoEntries, "Headset", 0x1108, u"2", 0},
        LocateCase{"name_in_other_case", kTwoEntries, "obex file transfer", 0x1106, u"1", 2},
        LocateCase{"same_name_other_uuid", kTwoEntries, "Serial Port", 0x1105, u"2", 0},
        LocateCase{"prefix_with_uuid", kTwoEntries, "serial", 0x1101, u"0", 1},
        LocateCase{"prefix_of_another_service", kTwoEntries, "OBEX", 0x1105, u"2", 0},
        LocateCase{"empty_name_takes_nothing", kTwoEntries, "", 0x1101, u"2", 0},
        LocateCase{"exact_wins_over_earlier_prefix",
                   {{u"0", "Serial Port 2", 0x1101, 4, 0}, {u"1", "Serial Port", 0x1101, 5, 0}}, "Serial Port",
                   0x1101, u"1", 5},
        LocateCase{"gap_is_filled", {{u"0", "A", 1, 0, 0}, {u"2", "C", 3, 0, 0}}, "New", 9, u"1", 0},
        LocateCase{"no_entries", {}, "New", 9, u"0", 0}),
    [](const ::testing::TestParamInfo<LocateCase>& info) { return std::string(info.param.label); });

TEST(LocateEntry, GivenSecurityAndConnectionAreKept) {
  zel::registry::ScopedTestRegistry reg;
  Seed(kTwoEntries);
  // The entry found stores 1 and 0. The 7 and 8 passed in win over them, so a lookup fills in
  // these numbers only when the caller gave none.
  CBTServiceCacheCfg cfg(kAddress, "Serial Port", 0x1101, 7, 8);
  EXPECT_EQ(std::u16string(cfg.m_szKeyName), u"0");
  EXPECT_EQ(cfg.m_dwSecurity, 7u);
  EXPECT_EQ(cfg.m_dwDefaultConnection, 8u);
}

TEST(ServiceCacheEntry, IsWrittenUnderTheMachineRecordAndReadsMissingNumbersAsZero) {
  zel::registry::ScopedTestRegistry reg;
  CBTServiceCacheCfg cfg(kAddress, "Headset", 0x1108, 3, 1);
  cfg.m_dwSdpAttr = 9;
  ASSERT_EQ(cfg.Save(), ERROR_SUCCESS);
  const auto name = GetValue(HKEY_LOCAL_MACHINE, kRecord + u"\\0", u"ServiceNameUTF8");
  ASSERT_TRUE(name.has_value());
  EXPECT_EQ(name->type, REG_BINARY);
  // Seven characters plus the terminator, stored as raw bytes because the name is UTF-8 and not a
  // registry string.
  EXPECT_EQ(name->data, (std::vector<BYTE>{'H', 'e', 'a', 'd', 's', 'e', 't', 0}));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kRecord));

  CBTServiceCacheCfg back(kAddress, u"0");
  ASSERT_EQ(back.Read(), ERROR_SUCCESS);
  EXPECT_TRUE(back == cfg);

  // Replaces the entry by one with a UUID alone. The object still holds 3, 1 and 9 from the read
  // before, so the zeros below show that Read resets missing numbers and does not keep old ones.
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, (kRecord + u"\\0").c_str());
  SetDword(HKEY_LOCAL_MACHINE, kRecord + u"\\0", u"UUID", 0x1108);
  ASSERT_EQ(back.Read(), ERROR_SUCCESS);
  EXPECT_EQ(back.m_dwSecurity, 0u);
  EXPECT_EQ(back.m_dwDefaultConnection, 0u);
  EXPECT_EQ(back.m_dwSdpAttr, 0u);
}

TEST(ServiceCacheEntry, ReadOnlyMachineHiveRefusesSave) {
  zel::registry::ScopedTestRegistry reg;
  zel::registry::SetHiveReadOnly(HKEY_LOCAL_MACHINE, true);
  // The search in the constructor only reads, so it works on the read-only hive and the refusal
  // comes from Save.
  CBTServiceCacheCfg cfg(kAddress, "Headset", 0x1108);
  EXPECT_EQ(cfg.Save(), ERROR_ACCESS_DENIED);
  zel::registry::SetHiveReadOnly(HKEY_LOCAL_MACHINE, false);
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kRecord));
}

TEST(ServiceCacheEntry, NamesAreCopiedOutCutToTheBuffer) {
  CBTServiceCacheCfg cfg(kAddress, u"0");
  std::strcpy(cfg.m_szServiceNameUTF8, "Serial Port");
  // Seven bytes leave room for six characters and the terminator, so "Serial Port" is cut to
  // "Serial". The filler makes a missing write or terminator visible.
  char out[7] = "xxxxxx";
  cfg.GetServiceNameUTF8(out, sizeof(out));
  EXPECT_STREQ(out, "Serial");
  cfg.GetAltServiceName(out, sizeof(out));
  EXPECT_STREQ(out, "");
  // A null buffer has to be tolerated even with a non-zero size; getting past this call is the
  // check.
  cfg.GetServiceNameUTF8(nullptr, 10);
}

TEST(CachedServiceName, LastEntryWithTheUuidUnlessOneIsNamedExactly) {
  zel::registry::ScopedTestRegistry reg;
  Seed({{u"0", "Port A", 0x1101, 0, 0}, {u"1", "Headset", 0x1108, 0, 0}, {u"2", "Port B", 0x1101, 0, 0}});
  char out[SERVICE_NAME_LEN];
  // "Serial" equals neither name with this UUID, so the later of entries "0" and "2" wins.
  GetCachedServiceName(kAddress, 0x1101, "Serial", out, sizeof(out));
  EXPECT_STREQ(out, "Port B");
  GetCachedServiceName(kAddress, 0x1101, "Port A", out, sizeof(out));
  EXPECT_STREQ(out, "Port A");
  // Unlike the search in the constructor, this comparison respects case, so "port a" is no exact
  // match and the last entry is returned again.
  GetCachedServiceName(kAddress, 0x1101, "port a", out, sizeof(out));
  EXPECT_STREQ(out, "Port B");
  GetCachedServiceName(kAddress, 0x1200, "Given", out, sizeof(out));
  EXPECT_STREQ(out, "Given");
}

TEST(CachedServiceName, SecondNameIsEmptyForAnExactMatchElseTheGivenName) {
  zel::registry::ScopedTestRegistry reg;
  Seed({{u"0", "Port A", 0x1101, 0, 0}});
  char out[SERVICE_NAME_LEN] = "old";
  // The buffer starts with "old", so the empty result shows that it was really cleared.
  GetCachedServiceAltName(kAddress, 0x1101, "Port A", out, sizeof(out));
  EXPECT_STREQ(out, "");
  GetCachedServiceAltName(kAddress, 0x1101, "Other", out, sizeof(out));
  EXPECT_STREQ(out, "Other");
}

TEST(RemoveCachedService, RemovesTheMatchingMachineEntryOnly) {
  zel::registry::ScopedTestRegistry reg;
  Seed(kTwoEntries);
  // The name belongs to entry "0" and the UUID to entry "1". Both must match in the same entry,
  // and finding none counts as success, because the service is not cached afterwards either way.
  EXPECT_TRUE(RemoveCachedService(kAddress, "Serial Port", 0x1106));  // no such entry
  EXPECT_EQ(SubkeyNames(HKEY_LOCAL_MACHINE, kRecord).size(), 2u);
  EXPECT_TRUE(RemoveCachedService(kAddress, "Serial Port", 0x1101));
  EXPECT_EQ(SubkeyNames(HKEY_LOCAL_MACHINE, kRecord), std::vector<std::u16string>{u"1"});
  // The gap is filled by the next new entry instead of "1" being overwritten.
  CBTServiceCacheCfg next(kAddress, "Headset", 0x1108);
  EXPECT_EQ(std::u16string(next.m_szKeyName), u"0");
}

TEST(RemoveCachedService, FailedDeletionIsReported) {
  zel::registry::ScopedTestRegistry reg;
  Seed(kTwoEntries);
  // Set after seeding, which needs to write. The lookup still works, so both functions get as far
  // as the deletion and fail there.
  zel::registry::SetHiveReadOnly(HKEY_LOCAL_MACHINE, true);
  EXPECT_FALSE(RemoveCachedService(kAddress, "Serial Port", 0x1101));
  EXPECT_FALSE(PurgeServiceCache(kAddress));
  zel::registry::SetHiveReadOnly(HKEY_LOCAL_MACHINE, false);
  EXPECT_EQ(SubkeyNames(HKEY_LOCAL_MACHINE, kRecord).size(), 2u);
}

TEST(PurgeServiceCache, DeletesEveryEntryAndKeepsTheRecordsValues) {
  zel::registry::ScopedTestRegistry reg;
  // A value on the record itself, next to the entries; the purge must empty the record without
  // deleting it.
  SetDword(HKEY_LOCAL_MACHINE, kRecord, u"ShowUI", 1);
  Seed(kTwoEntries);
  // A plain deletion refuses a key that has subkeys, so the purge must go down into the entry.
  CreateKey(HKEY_LOCAL_MACHINE, kRecord + u"\\1\\Nested");
  EXPECT_TRUE(PurgeServiceCache(kAddress));
  EXPECT_TRUE(SubkeyNames(HKEY_LOCAL_MACHINE, kRecord).empty());
  EXPECT_TRUE(GetValue(HKEY_LOCAL_MACHINE, kRecord, u"ShowUI").has_value());
  const BYTE other[6] = {1, 2, 3, 4, 5, 6};
  // A device without a record has nothing to purge, and that counts as success.
  EXPECT_TRUE(PurgeServiceCache(other));
}

}  // namespace
