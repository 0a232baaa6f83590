// The per-profile application entries, one typed suite over all fifteen: security and own
// defaults, locating the entry by service class and a full write and re-read; then the level
// groups that skip values and the serial-port look-ups.
#include "config/app_leaves.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "appsvc_test_support.h"
#include "config_test_support.h"
#include "platform/registry/test_registry.h"

using namespace appsvc_test;
using namespace config_test;
using zel::config::CopyWideField;

namespace {

// Each typed test takes its expectations from the Leaf row of the class under test and reaches the
// fields through value lists, so one body serves fifteen classes. Entries are seeded in or saved
// to a test registry that lives as long as the test, and Read then has to find them again. The
// coverage part needs no registry: its table is built by comparing and assigning freshly made
// objects, and the test body only checks the stored results. Elsewhere the test registry must
// exist before the first seed, Read or Save.
const std::u16string kApps = kApplicationsKeyPath;

// Left undefined on purpose of the lookup: a class added to AppLeafTypes without a LEAF row fails
// to compile instead of running without expectations.
template <class T>
struct Leaf;

// The strings must stand in the order in which OwnValues lists the values, because the rendered
// list is compared as a whole. A row without strings yields an empty vector.
#define LEAF(Class, uuid, ...)                                           \
  template <>                                                            \
  struct Leaf<Class> {                                                   \
    static constexpr DWORD kUuid = uuid;                                 \
    static std::vector<std::string> Defaults() { return {__VA_ARGS__}; } \
  };

// Nothing after the equals sign means an empty text field, while numbers are shown in decimal, as
// FieldText renders them.
LEAF(CBTSPPAppCfg, 0x1101, "ComPortNumber=0", "UserInstalled=0")
LEAF(CBTDUNAppCfg, 0x1103, "RasConnection=", "Status=")
LEAF(CBTLAPAppCfg, 0x1102, "UserName=", "Password=", "Autoconnect=1", "RasConnection=", "EnableAutoReconnect=0")
LEAF(CBTFAXAppCfg, 0x1111)
LEAF(CBTHSPAppCfg, 0x1108)
LEAF(CBTHFPAppCfg, 0x111E)
LEAF(CBTAudioSrcAppCfg, 0x110A)
LEAF(CBTHAGAppCfg, 0x1112)
LEAF(CBTOPPAppCfg, 0x1105, "OPPType=0")
LEAF(CBTBIPAppCfg, 0x111B, "PutImageToPrinterTimeout=0")
LEAF(CBTSYNCAppCfg, 0x1104, "SyncBusinessCards=0", "SyncCalendarItems=0", "SyncEmailMessages=0", "SyncNotes=0",
     "PreferredProfile=0")
LEAF(CBTAvAppCfg, 0x110B, "ObexThrottleBytes=1000")
LEAF(CBTFTPAppCfg, 0x1106)
LEAF(CBTPrintAppCfg, 0x1126)
LEAF(CBTHidAppCfg, 0x1124)

#undef LEAF

// The class lists values of its own (not only those it inherits).
template <class T>
concept DeclaresOwnValues = requires {
  requires std::is_same_v<decltype(&T::OwnValues), CfgValueList (T::*)() const>;
};

// The values a leaf adds below CBTAppCfg: those of the serial-port level, then its own.
template <class T>
CfgValueList LeafValues(const T& cfg) {
  CfgValueList values;
  // CBTSPPAppCfg itself is left out here because the next step adds its values; otherwise they
  // would appear twice. The qualified call reaches the serial-port list even where the derived
  // class declares its own OwnValues.
  if constexpr (std::is_base_of_v<CBTSPPAppCfg, T> && !std::is_same_v<CBTSPPAppCfg, T>)
    values = cfg.CBTSPPAppCfg::OwnValues();
  // The type of &T::OwnValues names the class that declares the method, so an inherited one does
  // not match and its values are not appended again.
  if constexpr (DeclaresOwnValues<T>) {
    const CfgValueList own = cfg.OwnValues();
    values.insert(values.end(), own.begin(), own.end());
  }
  // The entries point into cfg's own fields. The list is usable only while cfg lives, and
  // SetAllDistinct can change the object through it although cfg is const here.
  return values;
}

// The test framework builds a new fixture for each test, so each class starts with a registry of
// its own and key numbers start again at 0001.
template <class T>
class AppLeaf : public ::testing::Test {
 protected:
  zel::registry::ScopedTestRegistry reg;
};

using AppLeafTypes = ::testing::Types<CBTSPPAppCfg, CBTDUNAppCfg, CBTLAPAppCfg, CBTFAXAppCfg, CBTHSPAppCfg,
                                      CBTHFPAppCfg, CBTAudioSrcAppCfg, CBTHAGAppCfg, CBTOPPAppCfg, CBTBIPAppCfg,
                                      CBTSYNCAppCfg, CBTAvAppCfg, CBTFTPAppCfg, CBTPrintAppCfg, CBTHidAppCfg>;
// Three tests over fifteen types give 45 separate tests.
TYPED_TEST_SUITE(AppLeaf, AppLeafTypes);

TYPED_TEST(AppLeaf, ConstructsWithTheApplicationDefaults) {
  const TypeParam cfg;
  EXPECT_EQ(TypeParam::kServiceUuid, Leaf<TypeParam>::kUuid);
  EXPECT_EQ(cfg.m_dwAuthorization, 0u);
  EXPECT_EQ(cfg.m_dwAuthentication, 1u);
  EXPECT_EQ(cfg.m_dwEncryption, 1u);
  EXPECT_EQ(std::u16string(cfg.m_szKeyPath), kApps);
  // A class that only inherits OwnValues must have an empty row, so a value list added to it later
  // fails here until its defaults are entered.
  if constexpr (DeclaresOwnValues<TypeParam>) {
    EXPECT_EQ(Render(cfg.OwnValues()), Leaf<TypeParam>::Defaults());
  } else {
    EXPECT_TRUE(Leaf<TypeParam>::Defaults().empty());
  }
}

TYPED_TEST(AppLeaf, ReadLocatesItsEntryOrReportsNotFound) {
  // This has to run before the seeding below, since it relies on there being no entry to find.
  TypeParam missing;
  EXPECT_EQ(missing.Read(), ERROR_FILE_NOT_FOUND);
  // The entry with a foreign UUID comes first, so a Read that simply took the first key would end
  // on 0001 and fail.
  SeedEntry(kApps, u"0001", 0x9999, u"Other");
  SeedEntry(kApps, u"0002", Leaf<TypeParam>::kUuid, u"Mine");
  TypeParam cfg;
  ASSERT_EQ(cfg.Read(), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(cfg.m_szKeyName), u"0002");
  EXPECT_EQ(std::u16string(cfg.m_szName), u"Mine");
}

TYPED_TEST(AppLeaf, WrittenEntryReadsBackValueForValue) {
  TypeParam written;
  // Set before Save because the later Read, which is given no key name, finds the entry by its
  // stored UUID.
  written.m_dwUUID = Leaf<TypeParam>::kUuid;
  // Seeds count up from 1: a number in first place becomes 0x10001 and a text in second place
  // becomes v2, so two values stored under each other's names are noticed.
  SetAllDistinct(LeafValues(written));
  ASSERT_EQ(written.Save(), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(written.m_szKeyName), u"0001");
  TypeParam read;
  ASSERT_EQ(read.Read(), ERROR_SUCCESS);
  const TypeParam defaults;
  const CfgValueList w = LeafValues(written), r = LeafValues(read), d = LeafValues(defaults);
  // One index serves all three lists, which relies on objects of the same class listing their
  // values in the same order and number.
  for (size_t i = 0; i < w.size(); ++i) {
    SCOPED_TRACE(zel::text::Utf16ToUtf8(w[i].szName));
    // Save leaves out read-only values, so the object read back still has its default there.
    // ObexThrottleBytes, for example, is distinct in the written object but 1000 in the one read.
    EXPECT_TRUE(FieldBytesEqual(r[i], w[i].Has(zel::config::kCfgReadOnly) ? d[i] : w[i]));
  }
}

TEST(SerialPortApp, PutAllWritesEachValueFromItsOwnField) {
  zel::registry::ScopedTestRegistry reg;
  CBTSPPAppCfg spp(u"0001");
  // Two different numbers, so that swapped fields would show up in the stored bytes, which are
  // little-endian: 5 becomes 5, 0, 0, 0.
  spp.m_dwComPortNumber = 5;
  spp.m_dwUserInstalled = 9;
  ASSERT_EQ(spp.Save(), ERROR_SUCCESS);
  EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kApps + u"\\0001", u"ComPortNumber")->data, (std::vector<BYTE>{5, 0, 0, 0}));
  EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kApps + u"\\0001", u"UserInstalled")->data, (std::vector<BYTE>{9, 0, 0, 0}));
}

TEST(SerialPortApp, ReadByComPortTakesTheFirstEntryOnThatPort) {
  zel::registry::ScopedTestRegistry reg;
  SeedEntry(kApps, u"0001", 0x1101, u"COM3 app");
  SetDword(HKEY_CURRENT_USER, kApps + u"\\0001", u"ComPortNumber", 3);
  // This entry carries UUID 0x1103, not the 0x1101 of CBTSPPAppCfg, so the look-up has to go by
  // port and not by service class.
  SeedEntry(kApps, u"0002", 0x1103, u"COM4 dial-up");
  SetDword(HKEY_CURRENT_USER, kApps + u"\\0002", u"ComPortNumber", 4);
  SetDword(HKEY_CURRENT_USER, kApps + u"\\0002", u"UserInstalled", 1);
  CBTSPPAppCfg spp;
  ASSERT_EQ(spp.ReadByComPort(4), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(spp.m_szKeyName), u"0002");
  EXPECT_EQ(std::u16string(spp.m_szName), u"COM4 dial-up");
  EXPECT_EQ(spp.m_dwUserInstalled, 1u);
  CBTSPPAppCfg none;
  EXPECT_EQ(none.ReadByComPort(9), ERROR_FILE_NOT_FOUND);
  // After a miss the key name stays empty, so the object does not refer to an entry.
  EXPECT_EQ(none.m_szKeyName[0], u'\0');
}

TEST(SerialPortApp, ReadByNameTellsSeveralSerialPortEntriesApart) {
  zel::registry::ScopedTestRegistry reg;
  SeedEntry(kApps, u"0001", 0x1101, u"GPS");
  SeedEntry(kApps, u"0002", 0x1101, u"Printer");
  CBTSPPAppCfg printer;
  // Both entries share UUID 0x1101; going by UUID alone would stop at 0001, so the name has to
  // decide.
  ASSERT_EQ(printer.Read(u"Printer"), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(printer.m_szKeyName), u"0002");
}

// Which values a level group covers, value by value: changing a covered one makes two
// objects unequal (at the class's own level) and is carried by assignment.
template <class T>
bool Differs(void (*change)(T&)) {
  T a, b;
  change(b);
  return a != b;
}

template <class T>
bool Carried(void (*change)(T&), bool (*changed)(const T&)) {
  // The target starts with its defaults, so a change must set something other than the default or
  // it would count as carried without any copying.
  T source, target;
  change(source);
  // A separate statement, because an initialisation in the declaration would run the copy
  // constructor instead of the assignment under test.
  target = source;
  return changed(target);
}

void SetDunRas(CBTDUNAppCfg& c) { CopyWideField(c.m_szRasConnection, u"Phone"); }
bool DunRasSet(const CBTDUNAppCfg& c) { return c.m_szRasConnection[0] != 0; }
void SetDunStatus(CBTDUNAppCfg& c) { CopyWideField(c.m_szStatus, u"up"); }
bool DunStatusSet(const CBTDUNAppCfg& c) { return c.m_szStatus[0] != 0; }
void SetDunPort(CBTDUNAppCfg& c) { c.m_dwComPortNumber = 4; }
bool DunPortSet(const CBTDUNAppCfg& c) { return c.m_dwComPortNumber == 4; }
void SetLapPassword(CBTLAPAppCfg& c) { CopyWideField(c.m_szPassword, u"secret"); }
bool LapPasswordSet(const CBTLAPAppCfg& c) { return c.m_szPassword[0] != 0; }
void SetLapReconnect(CBTLAPAppCfg& c) { c.m_dwEnableAutoReconnect = 1; }
bool LapReconnectSet(const CBTLAPAppCfg& c) { return c.m_dwEnableAutoReconnect == 1; }
void SetSppPort(CBTSPPAppCfg& c) { c.m_dwComPortNumber = 4; }
bool SppPortSet(const CBTSPPAppCfg& c) { return c.m_dwComPortNumber == 4; }
void SetDescription(CBTSPPAppCfg& c) { CopyWideField(c.m_szDescription, u"desc"); }
bool DescriptionSet(const CBTSPPAppCfg& c) { return c.m_szDescription[0] != 0; }
void SetStatusDll(CBTSPPAppCfg& c) { CopyWideField(c.m_szStatusDll, u"status.dll"); }
bool StatusDllSet(const CBTSPPAppCfg& c) { return c.m_szStatusDll[0] != 0; }
// Zero is the change here because the default is not zero.
void SetInstallOnDemand(CBTSPPAppCfg& c) { c.m_dwInstallOnDemand = 0; }
bool InstallOnDemandSet(const CBTSPPAppCfg& c) { return c.m_dwInstallOnDemand == 0; }

// The two results are worked out while the table is built, which lets cases for different classes
// share one plain type.
struct CoverageCase {
  const char* label;
  bool differs;
  bool carried;
  bool expectCompared;
  bool expectCopied;
};

class LevelGroupCoverage : public ::testing::TestWithParam<CoverageCase> {};

TEST_P(LevelGroupCoverage, MatchesTheGroupsValueList) {
  const CoverageCase& c = GetParam();
  EXPECT_EQ(c.differs, c.expectCompared) << c.label;
  EXPECT_EQ(c.carried, c.expectCopied) << c.label;
}

// Comparison and assignment are listed apart because they can cover different values: StatusDll is
// carried by assignment yet ignored by comparison. Labels must stay different after TestName has
// turned spaces into underscores.
INSTANTIATE_TEST_SUITE_P(
    AppLeaves, LevelGroupCoverage,
    ::testing::Values(
        CoverageCase{"DUN RasConnection", Differs(SetDunRas), Carried(SetDunRas, DunRasSet), true, true},
        CoverageCase{"DUN Status", Differs(SetDunStatus), Carried(SetDunStatus, DunStatusSet), false, false},
        // The DUN group skips the serial-port level.
        CoverageCase{"DUN ComPortNumber", Differs(SetDunPort), Carried(SetDunPort, DunPortSet), false, false},
        CoverageCase{"LAP Password", Differs(SetLapPassword), Carried(SetLapPassword, LapPasswordSet), true, true},
        CoverageCase{"LAP EnableAutoReconnect", Differs(SetLapReconnect), Carried(SetLapReconnect, LapReconnectSet),
                     true, true},
        CoverageCase{"SPP ComPortNumber", Differs(SetSppPort), Carried(SetSppPort, SppPortSet), true, true},
        CoverageCase{"common Description", Differs(SetDescription), Carried(SetDescription, DescriptionSet), true,
                     true},
        CoverageCase{"common StatusDll", Differs(SetStatusDll), Carried(SetStatusDll, StatusDllSet), false, true},
        CoverageCase{"common InstallOnDemand", Differs(SetInstallOnDemand),
                     Carried(SetInstallOnDemand, InstallOnDemandSet), false, false}),
    [](const auto& info) { return TestName(info.param.label); });

TEST(LanAccessApp, PasswordIsMarkedSecret) {
  const CBTLAPAppCfg lap;
  // The check works both ways: Password must have the flag and no other value of this level may
  // have it.
  for (const auto& v : lap.OwnValues())
    EXPECT_EQ(v.Has(zel::config::kCfgSecret), std::u16string(v.szName) == u"Password")
        << zel::text::Utf16ToUtf8(v.szName);
}

TEST(AvApp, ThrottleIsReadButNeverWritten) {
  zel::registry::ScopedTestRegistry reg;
  SeedEntry(kApps, u"0001", 0x110B);
  SetDword(HKEY_CURRENT_USER, kApps + u"\\0001", u"ObexThrottleBytes", 2000);
  CBTAvAppCfg av;
  ASSERT_EQ(av.Read(), ERROR_SUCCESS);
  EXPECT_EQ(av.m_dwObexThrottleBytes, 2000u);
  // If Save wrote this field, the stored bytes would start with 10. They stay D0 07, which is
  // 0x07D0 or 2000.
  av.m_dwObexThrottleBytes = 10;
  ASSERT_EQ(av.Save(), ERROR_SUCCESS);
  EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kApps + u"\\0001", u"ObexThrottleBytes")->data,
            (std::vector<BYTE>{0xD0, 0x07, 0, 0}));
}

}  // namespace
