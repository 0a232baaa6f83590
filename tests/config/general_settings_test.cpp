// The General key: every default on a fresh registry, a full write and re-read field by
// field, PutAll's order and its read-only values, the values reset on every read, the bounded
// reads, the level group's coverage value by value, and the two single-value checks.
#include "config/general_settings.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "appsvc_test_support.h"
#include "config_test_support.h"
#include "platform/registry/test_registry.h"

using namespace appsvc_test;
using namespace config_test;
using zel::config::kCfgReadOnly;

namespace {

// Holds the General key to tables of expected names and defaults. Most tests walk the list from
// CBTGeneralCfg::Values and look each entry up by name, so a value that is added, moved or given
// another default has to be entered in these tables and in the counts of 116 and 112. The tests
// then follow a record through writing, reading, comparison and assignment, and end with two free
// functions that each read a single flag. Each test that touches the registry starts with an empty
// ScopedTestRegistry.
const std::u16string kGeneral = u"Software\\Veltrix\\BTConfig\\General";

// Turns the wide value name into the narrow form that the tables use as their key.
std::string Name(const CfgValue& v) { return zel::text::Utf16ToUtf8(v.szName); }

// The defaults as listed for the key; every number not named here is 0, every text but one
// empty, every binary value zero.
const std::map<std::string, std::string> kNonZeroDefaults = {
    {"UnnamedDeviceName", "<No Name>"},
    {"MinorClass", "4"},
    {"SecurityType", "2"},
    {"PowerLevel", "1"},
    {"MaxSimultConnections", "1"},
    {"DontShowAdvanced", "1"},
    {"ShowSvcWizardOnStartup", "1"},
    {"ShowBtExhangeFldrChgDlg", "1"},
    {"ShowHandsFreeNotConnected", "1"},
    {"DisplayTrayDeviceDisable", "1"},
    {"ShowHardwareInstallWindow", "1"},
    {"QuintaraMaxRetryInquiryNumberValue", "3"},
    {"QuintaraMessageShowTimeMs", "15000"},
    {"KeyIndication", "1"},
    {"DeviceInactivityDuration", "60"},
    {"HidInactiveThreshold", "6"},
    {"BitMaskShowAllowWakeup", "32"},
    {"ShowFtpOppCplPage", "1"},
    {"ShowLocalServicesPage", "1"},
    {"UseRFCOMMAuth", "1"},
    {"ProximityInStack", "1"},
    {"EnableHIDDevice", "1"},
    {"EnableFindMe", "1"},
    {"NotificationIcon", "2"},
    {"ShowPimChangedDlg", "1"},
    {"CreateDesktopShortcuts", "1"},
    {"CreateStartMenuShortcuts", "1"},
    {"UnplugAudioDeviceWhenNotConnected", "1"},
    {"ShowUIAfterPairing", "1"},
    {"RecoveryButtonProcessing", "1"},
    {"ProcessDeviceButton", "1"},
    {"SelectiveSuspendEnabled", "1"},
    {"ShowBalloonNotDiscoverable", "1"},
    {"ActivatePowerAlarm", "1"},
    {"EnableLyncSupport", "1"},
    {"EnableProximity", "1"},
    {"EnableSMS", "1"},
    {"EnablePhoneLib", "1"},
    {"EnableWBS", "1"},
    {"ZelTrayInStartup", "1"},
    {"InitCPUChkTimeOut", "25"},
    {"NonMainCPUChkTimeOut", "60"},
    {"InitCPUPollValue", "1000"},
    {"NonMainCPUPollValue", "500"},
    {"CPUThresholdValue", "30"},
    {"BatteryAlertLevel", "20"},
};

// Also decides the expected kind of a value: names in this set must be wide strings and names
// outside it must not, even where the default would look the same.
const std::set<std::string> kTexts = {"DeviceName",
                                      "PinCode",
                                      "UnnamedDeviceName",
                                      "DefaultStatusDll",
                                      "DefaultPropertiesDll",
                                      "StartDeviceMenuString",
                                      "StopDeviceMenuString",
                                      "DeviceDownMenuString",
                                      "DeviceDownDlgTextString",
                                      "DeviceDownDisabledMenuString",
                                      "DeviceDownDisabledDlgTextString",
                                      "DeviceStillDisabledBubbleString",
                                      "WizardLink",
                                      "MSFtpWizardLink",
                                      "WizardLogo",
                                      "WizardLeftBmp",
                                      "DefaultInputCharset",
                                      "DefaultOutputCharset",
                                      "Manufacturer",
                                      "SelectiveSuspendPidVidList",
                                      "EnableRemoteWakeupPidVidList",
                                      "MyCompPathIcon",
                                      "ForceHCResetOnResume",
                                      "EnHcSoftRetryPidVid"};
// Sizes in bytes. The rendered default has two hex digits for each, so LastAv with 6 bytes is
// expected as twelve zeros.
const std::map<std::string, size_t> kBinaries = {{"KeyCreationTime", 8}, {"LastAv", 6}, {"LastHf", 6}};
// The order counts: these are matched one by one against the last four entries of the value list.
const std::vector<std::string> kReadOnly = {"ForceDevClassMajor", "ForceDevClassMinor", "UseRFCOMMAuth",
                                            "ProximityInStack"};

// Values that may differ between two records without making them unequal. Unless a name is also in
// the next set, assignment leaves it behind too, so a target keeps its own number for it.
const std::set<std::string> kNotCompared = {"TxPowerHigh",
                                            "TxPowerMedium",
                                            "TxPowerLow",
                                            "DontShowAdvanced",
                                            "ShowHandsFreeNotConnected",
                                            "ShowHandsFreeNotConfigured",
                                            "MSFtpWizardLink",
                                            "ServerID",
                                            "PinCodeWord",
                                            "EnableSkypeVR",
                                            "VoiceRecoTrainingDone",
                                            "ShowFtpOppCplPage",
                                            "ShowAudioCplPage",
                                            "ShowDunCplPage",
                                            "ShowLocalServicesPage",
                                            "ShowVdpCplPage",
                                            "ShowPimChangedDlg",
                                            "SelectiveSuspendPidVidList",
                                            "ProcessDeviceButton",
                                            "EnableRemoteWakeupPidVidList",
                                            "MyCompPathIcon",
                                            "SlideShowMode",
                                            "EnHcSoftRetryPidVid",
                                            "ProximityInStack",
                                            "DisallowProximityLock",
                                            "DisallowProximityUnlock",
                                            "BatteryAlertLevel",
                                            "EnableHIDDevice",
                                            "ShowFindMeInExplorer",
                                            "EnableFindMe",
                                            "EnableWmpPlugIns",
                                            "LastAv",
                                            "LastHf",
                                            "NotificationIcon",
                                            "EnableAPTX",
                                            "ObexRFCOMM"};
// The exceptions: assignment carries these over, yet a difference in them goes unnoticed by the
// comparison.
const std::set<std::string> kCopiedThoughNotCompared = {"SlideShowMode", "EnHcSoftRetryPidVid"};

// The non-zero table must be asked first, because UnnamedDeviceName is in the text set as well and
// would otherwise be expected empty. A name found in no table is a number with default 0.
std::string ExpectedDefault(const std::string& name) {
  if (auto it = kNonZeroDefaults.find(name); it != kNonZeroDefaults.end()) return it->second;
  if (kTexts.count(name) != 0) return "";
  if (auto it = kBinaries.find(name); it != kBinaries.end()) return std::string(it->second * 2, '0');
  return "0";
}

TEST(GeneralKey, HasEveryValueOnceWithTheReadOnlyOnesLast) {
  const CBTGeneralCfg cfg;
  const CfgValueList values = cfg.Values();
  // The loops below subtract 4 from the size, so a wrong count ends the test here.
  ASSERT_EQ(values.size(), 116u);
  std::set<std::string> names;
  // insert reports false in its second member when the name is already there, which is how a
  // duplicate entry is caught.
  for (const CfgValue& v : values) EXPECT_TRUE(names.insert(Name(v)).second) << Name(v) << " twice";
  for (size_t i = 0; i < values.size(); ++i) {
    // With 116 values these are the indexes 112 to 115. The flag must be set on them and on no
    // earlier entry.
    const bool last4 = i >= values.size() - 4;
    EXPECT_EQ(values[i].Has(kCfgReadOnly), last4) << Name(values[i]);
    if (last4) {
      // Index 112 maps to element 0 of the table, ForceDevClassMajor, and 115 to element 3,
      // ProximityInStack.
      EXPECT_EQ(Name(values[i]), kReadOnly[i - (values.size() - 4)]);
    }
  }
  // A misspelt name in the table would match nothing and go unnoticed by the loops over the
  // values, so the table itself is checked too.
  for (const auto& [name, bytes] : kBinaries) EXPECT_EQ(names.count(name), 1u) << name;
}

TEST(GeneralKey, FreshRegistryReadsEveryListedDefault) {
  zel::registry::ScopedTestRegistry reg;
  CBTGeneralCfg missing;
  // The missing key is reported as an error, but the object stays usable: its fields must hold the
  // same defaults as after a successful read.
  EXPECT_EQ(missing.Read(), ERROR_FILE_NOT_FOUND);
  // Now the key exists but is empty. Read succeeds and each value has to fall back on its own.
  CreateKey(HKEY_CURRENT_USER, kGeneral);
  CBTGeneralCfg cfg;
  ASSERT_EQ(cfg.Read(), ERROR_SUCCESS);
  // Both objects go through the same checks, so a caller may ignore which of the two situations
  // occurred.
  for (const CBTGeneralCfg* read : {&missing, &cfg}) {
    for (const CfgValue& v : read->Values()) {
      SCOPED_TRACE(Name(v));
      // Compares the rendered text, so numbers, texts and binary values can share one table of
      // strings.
      EXPECT_EQ(FieldText(v), ExpectedDefault(Name(v)));
      const bool isText = kTexts.count(Name(v)) != 0;
      EXPECT_EQ(v.kind == CfgValueKind::WideString, isText);
      EXPECT_EQ(v.kind == CfgValueKind::Binary, kBinaries.count(Name(v)) != 0);
    }
  }
}

TEST(GeneralKey, WrittenRecordReadsBackFieldByField) {
  zel::registry::ScopedTestRegistry reg;
  CBTGeneralCfg written;
  // Gives the fields different contents, so two values stored under each other's names can't
  // cancel out.
  SetAllDistinct(written.Values());
  ASSERT_EQ(written.Save(), ERROR_SUCCESS);
  CBTGeneralCfg read;
  ASSERT_EQ(read.Read(), ERROR_SUCCESS);
  const CBTGeneralCfg defaults;
  // The three lists are compared index by index, which works because Values gives the same order
  // for each object of the class.
  const CfgValueList w = written.Values(), r = read.Values(), d = defaults.Values();
  for (size_t i = 0; i < w.size(); ++i) {
    SCOPED_TRACE(Name(w[i]));
    // Never written, so a fresh key reads them as their defaults.
    EXPECT_TRUE(FieldBytesEqual(r[i], w[i].Has(kCfgReadOnly) ? d[i] : w[i]));
    // Without this, a field still at its default would pass the check above even if it had never
    // been written or read.
    EXPECT_NE(FieldText(w[i]), FieldText(d[i]));  // the write really changed every field
  }
}

TEST(GeneralKey, PutAllWritesTheListedOrderAndNeverTheReadOnlyValues) {
  zel::registry::ScopedTestRegistry reg;
  CBTGeneralCfg cfg;
  // Drops whatever construction has logged, so the list below starts with the first write of Save.
  reg.ClearCalls();
  ASSERT_EQ(cfg.Save(), ERROR_SUCCESS);
  std::vector<std::string> written;
  for (const auto& c : reg.Calls())
    if (c.call == zel::registry::RegCall::SetValue) written.push_back(zel::text::Utf16ToUtf8(c.value));
  std::vector<std::string> expected;
  // The expected order comes from Values itself: the write order is the list order with the
  // read-only entries left out.
  for (const CfgValue& v : cfg.Values())
    if (!v.Has(kCfgReadOnly)) expected.push_back(Name(v));
  EXPECT_EQ(written, expected);
  // 116 values less the four read-only ones. The count and the two names below tie the derived
  // list to fixed facts, since it would follow any change in Values.
  ASSERT_EQ(written.size(), 112u);
  EXPECT_EQ(written.front(), "DeviceName");
  EXPECT_EQ(written.back(), "ObexRFCOMM");
  const auto deviceName = GetValue(HKEY_CURRENT_USER, kGeneral, u"UnnamedDeviceName");
  ASSERT_TRUE(deviceName.has_value());
  EXPECT_EQ(deviceName->type, REG_SZ);
  // Nine characters and the NUL make 20 bytes. Padding out to the field's size, as the per-user
  // record does, would fail here.
  EXPECT_EQ(deviceName->data, WideBytes(u"<No Name>", true));  // its length and NUL, not the field
}

TEST(GeneralKey, SaveLeavesTheStoredProximityInStack) {
  zel::registry::ScopedTestRegistry reg;
  SetDword(HKEY_CURRENT_USER, kGeneral, u"ProximityInStack", 1);
  CBTGeneralCfg cfg;
  // The object disagrees with the registry, so a Save that wrote this value would turn the stored
  // 1 into 0.
  cfg.m_dwProximityInStack = 0;
  ASSERT_EQ(cfg.Save(), ERROR_SUCCESS);
  // The DWORD 1 with its lowest byte first, just as it was stored before the Save.
  EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kGeneral, u"ProximityInStack")->data, (std::vector<BYTE>{1, 0, 0, 0}));
}

// Some values are reset before each read, so deleting them from the registry takes effect on an
// object that was read before. Others keep what the object already holds. PowerLevel stands here
// for the second kind.
TEST(GeneralKey, SixValuesFallBackToTheirDefaultsOnEveryRead) {
  zel::registry::ScopedTestRegistry reg;
  for (const char16_t* name :
       {u"TxPowerLow", u"TxPowerHigh", u"TxPowerMedium", u"ForceDevClassMajor", u"ForceDevClassMinor", u"PowerLevel"})
    SetDword(HKEY_CURRENT_USER, kGeneral, name, 9);
  // Stored as 0 because its default is 1; a 9 would show the fallback as well, but 0 also proves
  // that a stored zero is honoured.
  SetDword(HKEY_CURRENT_USER, kGeneral, u"UseRFCOMMAuth", 0);
  CBTGeneralCfg cfg;
  ASSERT_EQ(cfg.Read(), ERROR_SUCCESS);
  EXPECT_EQ(cfg.m_dwTxPowerLow, 9u);
  EXPECT_EQ(cfg.m_dwUseRFCOMMAuth, 0u);
  HKEY hKey = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kGeneral.c_str(), 0, KEY_ALL_ACCESS, &hKey), ERROR_SUCCESS);
  // The values go but the key stays, so the second read still succeeds and can't take the path for
  // a missing key.
  for (const char16_t* name : {u"TxPowerLow", u"TxPowerHigh", u"TxPowerMedium", u"ForceDevClassMajor",
                               u"ForceDevClassMinor", u"PowerLevel", u"UseRFCOMMAuth"})
    RegDeleteValueW(hKey, name);
  RegCloseKey(hKey);
  // The same object must be read again. A new one would start from its defaults and prove nothing
  // about the reset.
  ASSERT_EQ(cfg.Read(), ERROR_SUCCESS);
  EXPECT_EQ(cfg.m_dwTxPowerLow, 0u);
  EXPECT_EQ(cfg.m_dwTxPowerHigh, 0u);
  EXPECT_EQ(cfg.m_dwTxPowerMedium, 0u);
  EXPECT_EQ(cfg.m_dwForceDevClassMajor, 0u);
  EXPECT_EQ(cfg.m_dwForceDevClassMinor, 0u);
  // It returns to 1, so the reset goes to each value's own default and not simply to zero.
  EXPECT_EQ(cfg.m_dwUseRFCOMMAuth, 1u);
  EXPECT_EQ(cfg.m_dwPowerLevel, 9u);  // an ordinary value keeps the first read's number
}

struct BoundedTextCase {
  const char* label;
  const char16_t* value;
  // Characters without the NUL. The stored data is one character longer.
  size_t chars;
  bool read;
};

class GeneralBoundedText : public ::testing::TestWithParam<BoundedTextCase> {};

TEST_P(GeneralBoundedText, IsReadOnlyWhenItFitsItsReadBuffer) {
  zel::registry::ScopedTestRegistry reg;
  const BoundedTextCase& c = GetParam();
  // A text of one repeated digit, with its NUL. For DeviceName the limit lies between 249 and 250
  // stored characters.
  SetValue(HKEY_CURRENT_USER, kGeneral, c.value, REG_SZ, WideBytes(std::u16string(c.chars, u'7'), true));
  CBTGeneralCfg cfg;
  // A text that is too long is no error for the read as a whole; just that one value is passed
  // over.
  ASSERT_EQ(cfg.Read(), ERROR_SUCCESS);
  for (const CfgValue& v : cfg.Values()) {
    if (std::u16string(v.szName) != c.value) continue;
    // An overlong text is dropped whole and never cut: with 51 characters UnnamedDeviceName stays
    // "<No Name>", where a shortened read would give a run of sevens.
    EXPECT_EQ(FieldText(v), c.read ? std::string(c.chars, '7') : ExpectedDefault(Name(v)));
  }
}

// Each pair sits on both sides of one limit: 248, 15, 50 and 259 characters are the longest texts
// still accepted. When a buffer changes size, both rows of its pair have to move.
INSTANTIATE_TEST_SUITE_P(Cases, GeneralBoundedText,
                         ::testing::Values(BoundedTextCase{"DeviceName248", u"DeviceName", 248, true},
                                           BoundedTextCase{"DeviceName249", u"DeviceName", 249, false},
                                           BoundedTextCase{"PinCode15", u"PinCode", 15, true},
                                           BoundedTextCase{"PinCode16", u"PinCode", 16, false},
                                           BoundedTextCase{"Unnamed50", u"UnnamedDeviceName", 50, true},
                                           BoundedTextCase{"Unnamed51", u"UnnamedDeviceName", 51, false},
                                           BoundedTextCase{"Wizard259", u"WizardLink", 259, true},
                                           BoundedTextCase{"Wizard260", u"WizardLink", 260, false}),
                         [](const auto& info) { return TestName(info.param.label); });

// Value by value: changing it makes two records unequal exactly when the group compares it,
// and assignment carries it exactly when the group copies it.
TEST(GeneralKey, LevelGroupCoversTheListedValues) {
  // Taken once from a temporary object; the loop then builds new records for each index, so
  // changes don't pile up and a failure points to one value.
  const size_t count = CBTGeneralCfg().Values().size();
  for (size_t i = 0; i < count; ++i) {
    CBTGeneralCfg a, b;
    // The entry refers to the field inside b, so SetDistinct below changes b itself while a keeps
    // its defaults.
    const CfgValue changed = b.Values()[i];
    const std::string name = Name(changed);
    SCOPED_TRACE(name);
    SetDistinct(changed, 40);
    // Equality is expected just for names in kNotCompared. Changing PinCode must make the records
    // unequal, while changing TxPowerLow must not.
    EXPECT_EQ(a == b, kNotCompared.count(name) != 0);
    CBTGeneralCfg target;
    target = b;
    // A value is copied if it is compared or is one of the two exceptions. SlideShowMode therefore
    // leaves a and b equal, yet still reaches the target.
    const bool copied = kNotCompared.count(name) == 0 || kCopiedThoughNotCompared.count(name) != 0;
    EXPECT_EQ(FieldBytesEqual(target.Values()[i], changed), copied);
  }
  CBTGeneralCfg renamed;
  renamed.SetKeyName(u"Other");
  EXPECT_TRUE(CBTGeneralCfg() == renamed);  // values only, not the key
  // The casts choose the base class comparison, which tells the two apart by key name. Through a
  // CBTCfg reference, == thus answers a different question than on the class itself.
  EXPECT_FALSE(static_cast<const CBTCfg&>(CBTGeneralCfg()) == static_cast<const CBTCfg&>(renamed));
}

// The loop covers both directions: the flag must be on PinCode and on no other value, so a new
// secret value has to be added here on purpose.
TEST(GeneralKey, OnlyThePinCodeIsSecret) {
  for (const CfgValue& v : CBTGeneralCfg().Values())
    EXPECT_EQ(v.Has(zel::config::kCfgSecret), Name(v) == "PinCode") << Name(v);
}

struct FlagCase {
  const char* label;
  // A pointer to the free function under test, which lets both checks share one table.
  bool (*check)();
  const char16_t* value;
  // Kept apart from the data, so that a row can store the right bytes under the wrong type.
  DWORD type;
  std::vector<BYTE> data;  // empty: the value is not stored
  bool expected;
};

class GeneralFlags : public ::testing::TestWithParam<FlagCase> {};

TEST_P(GeneralFlags, ReadOneValueOfTheUsersGeneralKey) {
  zel::registry::ScopedTestRegistry reg;
  const FlagCase& c = GetParam();
  // For the missing rows nothing is written at all, so the General key doesn't exist either and
  // the check has to answer false without it.
  if (!c.data.empty()) SetValue(HKEY_CURRENT_USER, kGeneral, c.value, c.type, c.data);
  EXPECT_EQ(c.check(), c.expected);
}

// The coexistence flag is bit 0 alone: 3 (binary 11) is on and 2 (binary 10) is off, which rules
// out both a test for non-zero and one for exactly 1. The type counts as well, since the bytes of
// a 1 stored as REG_BINARY are off. For the other flag, 1 is on, while 2 and a missing value are
// off.
INSTANTIATE_TEST_SUITE_P(
    Cases, GeneralFlags,
    ::testing::Values(
        FlagCase{"CoexMissing",
                 IsHidAudioCoexistenceWarningEnabled,
                 u"EnableHidAudioCoexistenceWarnings",
                 REG_DWORD,
                 {},
                 false},
        FlagCase{"CoexZero",
                 IsHidAudioCoexistenceWarningEnabled,
                 u"EnableHidAudioCoexistenceWarnings",
                 REG_DWORD,
                 {0, 0, 0, 0},
                 false},
        FlagCase{"CoexBit0",
                 IsHidAudioCoexistenceWarningEnabled,
                 u"EnableHidAudioCoexistenceWarnings",
                 REG_DWORD,
                 {3, 0, 0, 0},
                 true},
        FlagCase{"CoexBit1Only",
                 IsHidAudioCoexistenceWarningEnabled,
                 u"EnableHidAudioCoexistenceWarnings",
                 REG_DWORD,
                 {2, 0, 0, 0},
                 false},
        FlagCase{"CoexBinary",
                 IsHidAudioCoexistenceWarningEnabled,
                 u"EnableHidAudioCoexistenceWarnings",
                 REG_BINARY,
                 {1, 0, 0, 0},
                 false},
        FlagCase{"CkpdOne", IsHspSendCkpdToDisconnect, u"HspSendCkpdToDisconnect", REG_DWORD, {1, 0, 0, 0}, true},
        FlagCase{"CkpdTwo", IsHspSendCkpdToDisconnect, u"HspSendCkpdToDisconnect", REG_DWORD, {2, 0, 0, 0}, false},
        FlagCase{"CkpdMissing", IsHspSendCkpdToDisconnect, u"HspSendCkpdToDisconnect", REG_DWORD, {}, false}),
    [](const auto& info) { return TestName(info.param.label); });

}  // namespace
