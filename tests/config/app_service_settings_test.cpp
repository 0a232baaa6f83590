// The common record of service and application entries: what GetAll accepts, what PutAll
// writes and in which order, the level groups of the record and of the service base, and the
// walks that find an entry by service class or GUID.
#include "config/app_service_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appsvc_test_support.h"
#include "config/settings_guid.h"
#include "config_test_support.h"
#include "platform/registry/test_registry.h"

using namespace appsvc_test;
using namespace config_test;
using zel::config::CopyWideField;

namespace {

// Most tests put raw values below a numbered key, let Read fill an object that already holds
// defaults or marker texts, and look at which fields changed; the write tests go through Save and
// inspect the stored values or the recorded calls. Comparison and assignment are checked on
// objects alone, without a registry. The finders walk the entries under a path and return the key
// name through a caller's buffer. Marker contents such as "stale" are set beforehand, so that an
// emptied field can be told from an untouched one.
const std::u16string kServices = kServicesKeyPath;
const std::u16string kApps = kApplicationsKeyPath;
// The 16-bit UUID 0x1101 set into the Bluetooth base UUID, so it must equal what Uuid16ToGuid
// makes of 0x1101.
constexpr char16_t kGuidText[] = u"{00001101-0000-1000-8000-00805F9B34FB}";

// Keeps the order of the recorded calls, so the result shows both which values were written and in
// what sequence.
std::vector<std::u16string> SetValueNames(const zel::registry::ScopedTestRegistry& reg) {
  std::vector<std::u16string> names;
  for (const auto& c : reg.Calls())
    if (c.call == zel::registry::RegCall::SetValue) names.push_back(c.value);
  return names;
}

TEST(ServiceRecord, PutAllWritesTheCommonRecordThenAutoAndNeverTheReadOnlyValues) {
  zel::registry::ScopedTestRegistry reg;
  CBTServiceCfg cfg(u"0001");
  ASSERT_EQ(cfg.Save(), ERROR_SUCCESS);
  // The whole list is compared, so one extra write fails the test. DefaultRadio and
  // DoNotUseMicrosoftDevice are absent because they are only read, and Auto comes last because the
  // service level follows the common record.
  EXPECT_EQ(SetValueNames(reg),
            (std::vector<std::u16string>{u"UUID", u"Authorization", u"Authentication", u"Encryption", u"SecurityId",
                                         u"Name", u"GUID", u"StatusDll", u"PropertiesDll", u"Description",
                                         u"InstallOnDemand", u"Auto"}));
}

TEST(ServiceRecord, ReadsEveryValueOfTheRecord) {
  zel::registry::ScopedTestRegistry reg;
  const std::u16string entry = kServices + u"\\0001";
  SetDword(HKEY_CURRENT_USER, entry, u"UUID", 0x1105);
  // DefaultRadio and InstallOnDemand both default to 1, so they are stored as 2 and 0 to make a
  // value that was not read visible.
  SetDword(HKEY_CURRENT_USER, entry, u"DefaultRadio", 2);
  SetDword(HKEY_CURRENT_USER, entry, u"Authorization", 0);
  SetDword(HKEY_CURRENT_USER, entry, u"SecurityId", 12);
  SetValue(HKEY_CURRENT_USER, entry, u"Name", REG_SZ, WideBytes(u"Object Push", true));
  SetValue(HKEY_CURRENT_USER, entry, u"GUID", REG_SZ, WideBytes(kGuidText, true));
  SetValue(HKEY_CURRENT_USER, entry, u"StatusDll", REG_SZ, WideBytes(u"st.dll", true));
  SetDword(HKEY_CURRENT_USER, entry, u"InstallOnDemand", 0);
  SetDword(HKEY_CURRENT_USER, entry, u"Auto", 1);
  SetDword(HKEY_CURRENT_USER, entry, u"DoNotUseMicrosoftDevice", 1);
  CBTServiceCfg cfg(u"0001");
  ASSERT_EQ(cfg.Read(), ERROR_SUCCESS);
  EXPECT_EQ(cfg.m_dwUUID, 0x1105u);
  EXPECT_EQ(cfg.m_dwDefaultRadio, 2u);
  EXPECT_EQ(cfg.m_dwAuthorization, 0u);
  EXPECT_EQ(cfg.m_dwAuthentication, 1u);  // missing: the service default stands
  EXPECT_EQ(cfg.m_dwSecurityId, 12u);
  EXPECT_EQ(std::u16string(cfg.m_szName), u"Object Push");
  GUID expected{};
  Uuid16ToGuid(0x1101, &expected);
  // The binary GUID is not stored itself; Read derives it from the braced text.
  EXPECT_TRUE(cfg.m_guid == expected);
  EXPECT_EQ(std::u16string(cfg.m_szStatusDll), u"st.dll");
  EXPECT_EQ(cfg.m_dwInstallOnDemand, 0u);
  EXPECT_EQ(cfg.m_dwAuto, 1u);
  EXPECT_EQ(cfg.m_dwDoNotUseMicrosoftDevice, 1u);
}

TEST(ServiceRecord, ValuesOfAnotherTypeOrSizeAreNotRead) {
  zel::registry::ScopedTestRegistry reg;
  const std::u16string entry = kServices + u"\\0001";
  // These bytes would make 0x1101 as a DWORD; only the type is wrong.
  SetValue(HKEY_CURRENT_USER, entry, u"UUID", REG_BINARY, {0x01, 0x11, 0, 0});
  // Here the type is right, but two bytes are too few for a DWORD.
  SetValue(HKEY_CURRENT_USER, entry, u"Auto", REG_DWORD, {1, 0});
  SetDword(HKEY_CURRENT_USER, entry, u"Name", 5);
  // A text of 300 characters does not fit the field, which ends up empty and not cut short.
  SetValue(HKEY_CURRENT_USER, entry, u"StatusDll", REG_SZ, WideBytes(std::u16string(300, u'x'), true));
  CBTServiceCfg cfg(u"0001");
  // Set beforehand to show that a value of the wrong type leaves the field alone, and that Read
  // still succeeds.
  CopyWideField(cfg.m_szName, u"kept");
  ASSERT_EQ(cfg.Read(), ERROR_SUCCESS);
  EXPECT_EQ(cfg.m_dwUUID, 0u);
  EXPECT_EQ(cfg.m_dwAuto, 0u);
  EXPECT_EQ(std::u16string(cfg.m_szName), u"kept");
  EXPECT_EQ(cfg.m_szStatusDll[0], u'\0');
}

// When stored is false the value is absent altogether, which is different from storing an empty
// text.
struct DescriptionCase {
  const char* label;
  bool stored;
  std::u16string text;
  std::u16string expected;
};

class ServiceDescription : public ::testing::TestWithParam<DescriptionCase> {};

TEST_P(ServiceDescription, EndsInsideItsFieldAndIsEmptiedWhenMissing) {
  zel::registry::ScopedTestRegistry reg;
  const DescriptionCase& c = GetParam();
  SeedEntry(kServices, u"0001", 0x1101);
  if (c.stored) SetValue(HKEY_CURRENT_USER, kServices + u"\\0001", u"Description", REG_SZ, WideBytes(c.text, true));
  CBTServiceCfg cfg(u"0001");
  // Description is treated differently from Name: this old text must disappear when the value is
  // missing, whereas an unreadable Name keeps its former content.
  CopyWideField(cfg.m_szDescription, u"from an earlier read");
  ASSERT_EQ(cfg.Read(), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(cfg.m_szDescription), c.expected);
  EXPECT_EQ(cfg.m_szDescription[APPSRV_DESCRIPTION_CHARS - 1], u'\0');
}

// With the terminator, 1039 characters take 1040 places and just fit. One character more leaves no
// room for the terminator, and the field is emptied instead of being cut.
INSTANTIATE_TEST_SUITE_P(Cases, ServiceDescription,
                         ::testing::Values(DescriptionCase{"missing", false, u"", u""},
                                           DescriptionCase{"ten", true, u"0123456789", u"0123456789"},
                                           DescriptionCase{"fills the field", true, std::u16string(1039, u'd'),
                                                           std::u16string(1039, u'd')},
                                           DescriptionCase{"too long", true, std::u16string(1040, u'd'), u""}),
                         [](const auto& info) { return TestName(info.param.label); });

TEST(ServiceRecord, GuidTextNotInBracedFormLeavesTheBinaryGuid) {
  zel::registry::ScopedTestRegistry reg;
  SeedEntry(kServices, u"0001", 0x1101);
  SetValue(HKEY_CURRENT_USER, kServices + u"\\0001", u"GUID", REG_SZ,
           WideBytes(u"00001101-0000-1000-8000-00805F9B34FB", true));
  CBTServiceCfg cfg(u"0001");
  // A marker: had the text without braces been parsed, Data1 would have become 0x1101.
  cfg.m_guid.Data1 = 0x1234;
  ASSERT_EQ(cfg.Read(), ERROR_SUCCESS);
  EXPECT_EQ(cfg.m_guid.Data1, 0x1234u);
}

// Five fields are changed first without any effect on equality, then one that counts, so each
// later result can be put down to a single change.
TEST(ServiceRecord, EntriesDifferingOnlyInAValueOutsideTheGroupCompareEqual) {
  CBTServiceCfg a(u"0001"), b(u"0001");
  b.m_dwDoNotUseMicrosoftDevice = 1;
  b.m_dwDefaultRadio = 3;
  b.m_dwInstallOnDemand = 0;
  CopyWideField(b.m_szStatusDll, u"other.dll");
  CopyWideField(b.m_szGUID, u"not parsed");
  EXPECT_TRUE(a == b);
  // Auto belongs to the service level, so it makes the objects unequal there but not in the
  // comparison through CBTAppSrvCfg, where the cast selects the outer operator.
  b.m_dwAuto = 1;
  EXPECT_TRUE(a != b);
  // Through the outer level only that level's fields count.
  EXPECT_TRUE(static_cast<const CBTAppSrvCfg&>(a) == static_cast<const CBTAppSrvCfg&>(b));
  // The last byte of the binary GUID is enough to differ, although the GUID text changed above did
  // not count.
  b.m_guid.Data4[7] = 1;
  EXPECT_FALSE(static_cast<const CBTAppSrvCfg&>(a) == static_cast<const CBTAppSrvCfg&>(b));
  CBTServiceCfg c(u"0002");
  EXPECT_FALSE(a == c);  // the key takes part
}

TEST(ServiceRecord, AssignmentSkipsDefaultRadioAndInstallOnDemandWhichTheCopyConstructorKeeps) {
  CBTServiceCfg source(u"0004");
  source.m_dwDefaultRadio = 7;
  source.m_dwInstallOnDemand = 0;
  source.m_dwAuto = 1;
  CopyWideField(source.m_szPropertiesDll, u"props.dll");
  CopyWideField(source.m_szGUID, kGuidText);
  source.m_guid.Data1 = 0x1101;
  CBTServiceCfg assigned;
  // Assigned in a step of its own so that operator= runs; the fields it skips keep the 1 they were
  // constructed with, not the 7 and 0 of the source.
  assigned = source;
  EXPECT_EQ(std::u16string(assigned.m_szKeyName), u"0004");
  EXPECT_EQ(assigned.m_dwAuto, 1u);
  EXPECT_EQ(std::u16string(assigned.m_szPropertiesDll), u"props.dll");
  EXPECT_EQ(std::u16string(assigned.m_szGUID), kGuidText);
  EXPECT_EQ(assigned.m_guid.Data1, 0x1101u);
  EXPECT_EQ(assigned.m_dwDefaultRadio, 1u);
  EXPECT_EQ(assigned.m_dwInstallOnDemand, 1u);
  const CBTServiceCfg copied(source);
  EXPECT_EQ(copied.m_dwDefaultRadio, 7u);
  EXPECT_EQ(copied.m_dwInstallOnDemand, 0u);
}

TEST(ServiceRecord, DefaultRadioIsNeverWritten) {
  zel::registry::ScopedTestRegistry reg;
  CBTAppCfg cfg(u"0001");
  cfg.m_dwDefaultRadio = 5;
  ASSERT_EQ(cfg.Save(), ERROR_SUCCESS);
  EXPECT_FALSE(GetValue(HKEY_CURRENT_USER, kApps + u"\\0001", u"DefaultRadio").has_value());
  // Shows that Save did write the record, so the absence of DefaultRadio is not simply the result
  // of nothing being stored.
  EXPECT_TRUE(GetValue(HKEY_CURRENT_USER, kApps + u"\\0001", u"InstallOnDemand").has_value());
}

TEST(FindEntry, ByUuidAndOptionalExactNameInRegistryOrder) {
  zel::registry::ScopedTestRegistry reg;
  SeedEntry(kServices, u"0001", 0x1103, u"Dial-up");
  SeedEntry(kServices, u"0002", 0x1101, u"COM A");
  SeedEntry(kServices, u"0003", 0x1101, u"COM B");
  const CBTServiceCfg finder;
  WCHAR szKey[CFG_KEY_CHARS] = u"stale";
  // Both 0002 and 0003 have this UUID; without a name the earlier key wins.
  EXPECT_TRUE(finder.FindKey(szKey, 0x1101));
  EXPECT_EQ(std::u16string(szKey), u"0002");
  EXPECT_TRUE(finder.FindCfgByUUID(szKey, kServicesKeyPath, 0x1101, u"COM B"));
  EXPECT_EQ(std::u16string(szKey), u"0003");
  // The buffer still holds 0003 from the call before, so this shows that a miss clears it. A
  // missing parent key below gives the same result.
  EXPECT_FALSE(finder.FindCfgByUUID(szKey, kServicesKeyPath, 0x1101, u"COM C"));
  EXPECT_EQ(szKey[0], u'\0');
  EXPECT_FALSE(finder.FindCfgByUUID(szKey, u"Software\\Veltrix\\Missing", 0x1101));
  EXPECT_EQ(szKey[0], u'\0');
}

TEST(FindEntry, ByGuidParsedFromEachEntrysText) {
  zel::registry::ScopedTestRegistry reg;
  // Same UUID but no GUID text, so the search by GUID has to pass over it: the UUID value is not
  // used as a substitute.
  SeedEntry(kApps, u"0001", 0x1101, u"Plain");
  SeedEntry(kApps, u"0002", 0x1101, u"Braced");
  SetValue(HKEY_CURRENT_USER, kApps + u"\\0002", u"GUID", REG_SZ, WideBytes(kGuidText, true));
  GUID guid{};
  Uuid16ToGuid(0x1101, &guid);
  const CBTAppCfg finder;
  WCHAR szKey[CFG_KEY_CHARS];
  EXPECT_TRUE(finder.FindCfgByGUID(szKey, kApplicationsKeyPath, guid));
  EXPECT_EQ(std::u16string(szKey), u"0002");
  // Name and GUID must match in the same entry; here each is found, but in different ones.
  EXPECT_FALSE(finder.FindCfgByGUID(szKey, kApplicationsKeyPath, guid, u"Plain"));
}

TEST(FindEntry, LooksUnderTheObjectsOwnRoot) {
  zel::registry::ScopedTestRegistry reg;
  // The entry exists only under the machine root, so the first search, made under the current
  // user, has to miss it.
  SetDword(HKEY_LOCAL_MACHINE, kServices + u"\\0007", u"UUID", 0x1103);
  CBTServiceCfg cfg;
  WCHAR szKey[CFG_KEY_CHARS];
  EXPECT_FALSE(cfg.FindKey(szKey, 0x1103));
  cfg.SetBaseKey(HKEY_LOCAL_MACHINE);
  EXPECT_TRUE(cfg.FindKey(szKey, 0x1103));
  EXPECT_EQ(std::u16string(szKey), u"0007");
}

TEST(SingleValueReads, UuidAndNameOfOneEntry) {
  zel::registry::ScopedTestRegistry reg;
  SeedEntry(kApps, u"0001", 0x1105, u"Object Push");
  EXPECT_EQ(ReadCfgUUID(u"0001", kApplicationsKeyPath), 0x1105u);
  // A missing entry reads as 0, which a caller cannot tell from a stored UUID of 0.
  EXPECT_EQ(ReadCfgUUID(u"0002", kApplicationsKeyPath), 0u);
  WCHAR szName[260] = u"stale";
  // The size is given in bytes, not in characters.
  EXPECT_EQ(ReadCfgName(u"0001", kApplicationsKeyPath, szName, sizeof(szName)), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(szName), u"Object Push");
  CopyWideField(szName, u"stale");
  EXPECT_EQ(ReadCfgName(u"0002", kApplicationsKeyPath, szName, sizeof(szName)), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(szName[0], u'\0');
  // Four places hold three characters and the terminator, too few for the eleven of "Object Push".
  // The call still reports success, so only the empty buffer shows that the name did not fit.
  WCHAR szSmall[4] = u"abc";
  EXPECT_EQ(ReadCfgName(u"0001", kApplicationsKeyPath, szSmall, sizeof(szSmall)), ERROR_SUCCESS);
  EXPECT_EQ(szSmall[0], u'\0');  // does not fit: left empty rather than cut
}

}  // namespace
