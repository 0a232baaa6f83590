// The keys beside the General key: inquiry and connectability settings, inquiry and connect
// filters, recovery texts, player positions, connection prompts, auto-connect entries and
// the proximity lock.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "appsvc_test_support.h"
#include "config/auto_connect_settings.h"
#include "config/connect_prefs_settings.h"
#include "config/filter_settings.h"
#include "config/general_settings.h"
#include "config/inquiry_settings.h"
#include "config/metaplayer_settings.h"
#include "config/proximity_settings.h"
#include "config/recovery_screen_settings.h"
#include "config/settings_iterators.h"
#include "config_test_support.h"
#include "platform/debug/debug_output.h"
#include "platform/registry/test_registry.h"

using namespace appsvc_test;
using namespace config_test;
using zel::config::CopyWideField;

namespace {

// Checks the smaller settings classes, which share one pattern: the constructor fills defaults,
// Values lists the fields, Save writes them and Read brings them back. Classes that are plain
// value lists go through one table that compares the names of the logged SetValue calls, in order.
// Filters, auto-connect entries and the proximity lock have tests of their own for numbering,
// hives and number conversion. Where the call log is examined, it is cleared just before the Save,
// so that earlier calls don't count.
const std::u16string kBTConfig = kBTConfigKeyPath;
const std::u16string kGeneral = kBTConfig + u"\\General";

// Keeps the order of the log and any repeats, so a value written twice or out of turn shows up in
// a comparison. Other registry calls are left out.
std::vector<std::string> SetValueNames(const zel::registry::ScopedTestRegistry& reg) {
  std::vector<std::string> names;
  for (const auto& c : reg.Calls())
    if (c.call == zel::registry::RegCall::SetValue) names.push_back(zel::text::Utf16ToUtf8(c.value));
  return names;
}

// One table for the keys that are a plain list of values: defaults, and what PutAll writes.
struct PlainKeyCase {
  const char* label;
  std::u16string path;
  // A plain function pointer, so that rows for different classes can share one type: each points
  // to its own instantiation of SaveOf.
  std::vector<std::string> (*save)(const zel::registry::ScopedTestRegistry&);
  // Names without values, in the order in which they must be written.
  std::vector<std::string> written;
};

// The temporary object lives to the end of the whole expression, so its fields still exist while
// Render turns them into "name=value" lines.
template <class T>
std::vector<std::string> DefaultsOf() {
  return Render(T().Values());
}

template <class T>
std::vector<std::string> SaveOf(const zel::registry::ScopedTestRegistry& reg) {
  T cfg;
  // Cleared after construction, so the log holds just what Save does.
  reg.ClearCalls();
  // ASSERT macros can't be used in a function that returns a value. This text matches no row's
  // list, so a failed save still fails the test, with a readable reason.
  if (cfg.Save() != ERROR_SUCCESS) return {"save failed"};
  return SetValueNames(reg);
}

class PlainKeys : public ::testing::TestWithParam<PlainKeyCase> {};

// Cuts each line at its first equals sign: "InquiryMode=0" becomes "InquiryMode", and an empty
// text such as "Computer=" becomes "Computer". This lets the defaults serve as the expected write
// list.
std::vector<std::string> Names(const std::vector<std::string>& lines) {
  std::vector<std::string> names;
  for (const std::string& line : lines) names.push_back(line.substr(0, line.find('=')));
  return names;
}

TEST_P(PlainKeys, WriteOnlyTheirWrittenValuesInOrder) {
  zel::registry::ScopedTestRegistry reg;
  const PlainKeyCase& c = GetParam();
  EXPECT_EQ(c.save(reg), c.written);
  // The names alone don't tell where they were written, so the key is checked as well.
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, c.path));
}

// Inquiry and Connect spell out their names because they write fewer values than they hold: six of
// nine and three of nine. The other rows take the names from the defaults, which demands that all
// of their values are written in list order. Inquiry has no key of its own here and saves into the
// General key, so its names share that key with the general settings.
INSTANTIATE_TEST_SUITE_P(
    Keys, PlainKeys,
    ::testing::Values(PlainKeyCase{"Inquiry",
                                   kGeneral,
                                   SaveOf<CBTInquiryCfg>,
                                   {"UseInquiryFilters", "PeriodicInquiry", "InquiryMode", "AutoDiscovery",
                                    "PeriodicInquiryRetryTime", "ReportNotNamedDevices"}},
                      PlainKeyCase{"Connect",
                                   kBTConfig + u"\\Filters",
                                   SaveOf<CBTConnectCfg>,
                                   {"AllowOthersToDiscover", "WhoAllowedToConnect", "InquiryScanMode"}},
                      PlainKeyCase{"MetaPlayer", kBTConfig + u"\\Metaplayer", SaveOf<CBTMetaPlayerCfg>,
                                   Names(DefaultsOf<CBTMetaPlayerCfg>())},
                      PlainKeyCase{"ConnectPrefs", kBTConfig + u"\\ConnectPrefs", SaveOf<CBTConnectPrefsCfg>,
                                   Names(DefaultsOf<CBTConnectPrefsCfg>())},
                      PlainKeyCase{"RecoveryScreens", kBTConfig + u"\\RecoveryScreens", SaveOf<CBTRecoveryScreenCfg>,
                                   Names(DefaultsOf<CBTRecoveryScreenCfg>())}),
    [](const auto& info) { return TestName(info.param.label); });

// Needs no registry, since the defaults come from construction alone. The order of the lines
// counts too, because the table above relies on it for three of the classes.
TEST(PlainKeyDefaults, AreTheListedOnes) {
  EXPECT_EQ(DefaultsOf<CBTInquiryCfg>(),
            (std::vector<std::string>{"UseInquiryFilters=0", "PeriodicInquiry=0", "InquiryMode=0", "AutoDiscovery=0",
                                      "PeriodicInquiryRetryTime=600", "ReportNotNamedDevices=0", "InquiryDuration=8",
                                      "InquirySupportedWithConnsUp=1", "InquiryMaxResults=0"}));
  EXPECT_EQ(DefaultsOf<CBTConnectCfg>(),
            (std::vector<std::string>{"AllowOthersToDiscover=0", "WhoAllowedToConnect=1", "InquiryScanMode=2",
                                      "InquiryScanType=1", "InquiryScanInterval=0", "InquiryScanWindow=0",
                                      "PageScanType=1", "PageScanInterval=0", "PageScanWindow=0"}));
  EXPECT_EQ(DefaultsOf<CBTMetaPlayerCfg>(),
            (std::vector<std::string>{"SDLG_LEFT=0", "SDLG_TOP=0", "SDLG_SETTING=0", "VDLG_LEFT=0", "VDLG_TOP=0",
                                      "VDLG_RIGHT=0", "VDLG_BTTOM=0", "VDLG_SETTING=2"}));
  const std::vector<std::string> prefs = DefaultsOf<CBTConnectPrefsCfg>();
  // Stops the test before the loop can index past the end of a shorter list.
  ASSERT_EQ(prefs.size(), 16u);
  const char* kinds[] = {"SPP", "DUN", "LAP", "FAX", "HSP", "AV", "HAG", "HID"};
  // The eight kinds run twice, first for closing and then for connecting: index 0 must be
  // "SPPPromptForClose=1" and index 8 "SPPPromptForConnected=1".
  for (size_t i = 0; i < 16; ++i)
    EXPECT_EQ(prefs[i], std::string(kinds[i % 8]) + (i < 8 ? "PromptForClose" : "PromptForConnected") + "=1");
  const std::vector<std::string> recovery = DefaultsOf<CBTRecoveryScreenCfg>();
  EXPECT_EQ(Names(recovery),
            (std::vector<std::string>{"Computer", "StandardKeyboard", "StandardMouse", "StandardKeyboardAndMouse",
                                      "StandardMouseFailedParing", "StandardKeyboardFailedParing", "ZeroTouchKeyboard",
                                      "ZeroTouchMouse", "ZeroTouchKeyboardAndMouse", "ZeroTouchMouseFailedPairing",
                                      "ZeroTouchKeyboardFailedPairing", "AnimateForSearching"}));
  // A line ending in its equals sign has an empty value, so these texts have no default.
  for (const std::string& line : recovery) EXPECT_EQ(line.back(), '=') << line;
}

// The duration is read from the key but is not among the values Save writes. A stored number
// therefore survives whatever the object holds.
TEST(InquirySettings, SaveLeavesTheStoredInquiryDuration) {
  zel::registry::ScopedTestRegistry reg;
  // 20 differs from the built-in default of 8, so the first read proves that the number came from
  // the registry.
  SetDword(HKEY_CURRENT_USER, kGeneral, u"InquiryDuration", 20);
  CBTInquiryCfg cfg;
  ASSERT_EQ(cfg.Read(), ERROR_SUCCESS);
  EXPECT_EQ(cfg.m_dwInquiryDuration, 20u);
  // This change must be lost, while the one on the next line must be stored. The pair shows that
  // Save did run and left out just the duration.
  cfg.m_dwInquiryDuration = 3;
  cfg.m_dwPeriodicInquiry = 1;
  ASSERT_EQ(cfg.Save(), ERROR_SUCCESS);
  // A new object, so that the 3 still held by the first one can't be mistaken for a stored value.
  CBTInquiryCfg again;
  ASSERT_EQ(again.Read(), ERROR_SUCCESS);
  EXPECT_EQ(again.m_dwInquiryDuration, 20u);
  EXPECT_EQ(again.m_dwPeriodicInquiry, 1u);
}

TEST(RecoveryScreens, EveryOperationLeavesItsDebugLine) {
  zel::registry::ScopedTestRegistry reg;
  // Starts before the object is built, because the constructor leaves the first of the expected
  // lines.
  zel::debug::ScopedCapture capture;
  CBTRecoveryScreenCfg cfg;
  ASSERT_EQ(cfg.Save(), ERROR_SUCCESS);
  ASSERT_EQ(cfg.Read(), ERROR_SUCCESS);
  // The exact list also fixes the nesting: Save announces itself before it calls PutAll, and Read
  // before GetAll.
  EXPECT_EQ(capture.Lines(),
            (std::vector<std::string>{"Constructing CBTRecoveryScreenCfg object", "Calling CBTRecoveryScreenCfg Save",
                                      "Calling CBTRecoveryScreenCfg PutAll", "Calling CBTRecoveryScreenCfg Read",
                                      "Calling CBTRecoveryScreenCfg GetAll"}));
}

TEST(MetaPlayer, GroupComparesTheValuesNotTheKey) {
  CBTMetaPlayerCfg a, b;
  // Renaming the key changes no setting, so the two still count as equal.
  b.SetKeyName(u"Elsewhere");
  EXPECT_TRUE(a == b);
  b.m_dwVDLG_BTTOM = 9;
  EXPECT_FALSE(a == b);
  // Assignment follows the same rule as comparison. It carries the 9 over but leaves the target's
  // key name, so a copy of the settings can't redirect where the target is saved.
  a = b;
  EXPECT_EQ(a.m_dwVDLG_BTTOM, 9u);
  EXPECT_EQ(std::u16string(a.m_szKeyName), u"Metaplayer");
}

const BYTE kAddress[6] = {0x00, 0x1a, 0x7d, 0xda, 0x71, 0x13};

TEST(Filters, ConstructorsSetTypeClassesAndDevice) {
  // Built from two class numbers, a filter gets type 0; built from an address and a name, it gets
  // type 1.
  const CBTInquiryFilterCfg byClass(2, 4);
  EXPECT_EQ(byClass.m_dwType, 0u);
  EXPECT_EQ(byClass.m_dwMajorClass, 2u);
  EXPECT_EQ(byClass.m_dwMinorClass, 4u);
  // A filter built this way has no key name yet. It is given a number when it is first saved.
  EXPECT_EQ(byClass.m_szKeyName[0], u'\0');
  const CBTInquiryFilterCfg byDevice(kAddress, "Phone");
  EXPECT_EQ(byDevice.m_dwType, 1u);
  EXPECT_EQ(Hex(byDevice.m_abBdAddr, 6), "001a7dda7113");
  EXPECT_STREQ(byDevice.m_abBdName, "Phone");
  // The class fields stay zero when a connect filter is built from a device.
  const CBTConnectFilterCfg connect(kAddress, "Phone");
  EXPECT_EQ(connect.m_dwMajorClass, 0u);
  EXPECT_STREQ(connect.m_abBdName, "Phone");
}

TEST(Filters, NewFiltersAreNumberedAndStoreTheWholeName) {
  zel::registry::ScopedTestRegistry reg;
  // Neither filter has a key name, so the order of the two saves decides the numbers, and the
  // second one saved becomes 0002.
  CBTInquiryFilterCfg first(1, 2), second(kAddress, "Headset");
  ASSERT_EQ(first.Save(), ERROR_SUCCESS);
  ASSERT_EQ(second.Save(), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(second.m_szKeyName), u"0002");
  const std::u16string path = u"Software\\Veltrix\\BTConfig\\Filters\\Inquiry\\0002";
  const auto name = GetValue(HKEY_CURRENT_USER, path, u"BdName");
  ASSERT_TRUE(name.has_value());
  EXPECT_EQ(name->type, REG_BINARY);
  // The whole 248-byte name field is stored, although "Headset" needs just eight bytes with its
  // NUL. Comparison covers the bytes behind the NUL as well, so a shorter record could lose a
  // difference.
  EXPECT_EQ(name->data.size(), 248u);
  // Built from a key name, the object addresses an existing filter and Read fills the rest.
  CBTInquiryFilterCfg read(u"0002");
  ASSERT_EQ(read.Read(), ERROR_SUCCESS);
  EXPECT_TRUE(read == second);
  // Guards against a comparison that calls any two filters equal.
  EXPECT_FALSE(read == first);
}

TEST(Filters, ConnectFiltersCompareOnlyAddressAndName) {
  CBTConnectFilterCfg a(kAddress, "Phone"), b(kAddress, "Phone");
  // Two connect filters for one device stay equal although their classes differ, so the class
  // fields can't be used to tell them apart.
  b.m_dwMajorClass = 2;
  b.m_dwMinorClass = 3;
  EXPECT_TRUE(a == b);
  b.m_abBdName[200] = 'x';  // past the NUL: all 248 bytes take part
  EXPECT_FALSE(a == b);
  CBTInquiryFilterCfg c(kAddress, "Phone"), d(kAddress, "Phone");
  // For inquiry filters the same change does matter. The two kinds must not share one comparison.
  d.m_dwMinorClass = 3;
  EXPECT_FALSE(c == d);
}

// One Save call writes the entry twice, under the user's hive and under the machine's, and both
// copies must be complete.
TEST(AutoConnect, SavingNumberThreeCreatesItInBothHives) {
  zel::registry::ScopedTestRegistry reg;
  CBTAutoConnect entry(3);
  // The number becomes a key name of four digits, padded with zeros.
  EXPECT_EQ(std::u16string(entry.m_szKeyName), u"0003");
  CopyWideField(entry.m_szServiceName, u"Headset");
  std::memcpy(entry.m_abBDAddress, kAddress, 6);
  std::strcpy(entry.m_szBDName, "My headset");
  entry.m_dwUUID = 0x1108;
  ASSERT_EQ(entry.Save(), ERROR_SUCCESS);
  // The base key is left on the machine hive, the second one written. Code that goes on using the
  // same object after Save has to reckon with that.
  EXPECT_EQ(entry.m_hBaseKey, HKEY_LOCAL_MACHINE);
  for (HKEY hive : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    const std::u16string path = std::u16string(kAutoConnectKeyPath) + u"\\0003";
    ASSERT_TRUE(KeyExists(hive, path));
    const auto name = GetValue(hive, path, u"BDName");
    ASSERT_TRUE(name.has_value());
    EXPECT_EQ(name->type, REG_SZ);  // typed as text, yet the name's bytes and one NUL
    // Ten characters and one NUL, one byte each. A reader that trusts the REG_SZ type and expects
    // wide characters would get garbage, so the field must be read back as bytes.
    EXPECT_EQ(std::string(name->data.begin(), name->data.end()), std::string("My headset", 11));
  }
  CBTAutoConnect read(3);
  ASSERT_EQ(read.Read(), ERROR_SUCCESS);
  EXPECT_STREQ(read.m_szBDName, "My headset");
  EXPECT_EQ(read.m_dwUUID, 0x1108u);
  // The comparison of all rendered values also covers the service name and the address, which have
  // no check of their own here.
  EXPECT_EQ(Render(read.Values()), Render(entry.Values()));
}

// The user's hive is written first. When it refuses, Save returns that error at once, without
// turning to the machine's hive, so no entry can exist for the machine alone.
TEST(AutoConnect, HiveThatRefusesTheFirstSaveGetsNoSecond) {
  zel::registry::ScopedTestRegistry reg;
  zel::registry::SetHiveReadOnly(HKEY_CURRENT_USER, true);
  CBTAutoConnect entry(1);
  EXPECT_EQ(entry.Save(), ERROR_ACCESS_DENIED);
  // The switch to the machine hive happens after a successful first write, so a failure leaves the
  // base key where it was.
  EXPECT_EQ(entry.m_hBaseKey, HKEY_CURRENT_USER);
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, std::u16string(kAutoConnectKeyPath) + u"\\0001"));
}

TEST(AutoConnect, EntriesEnumerateByNumber) {
  zel::registry::ScopedTestRegistry reg;
  // Saved out of order on purpose, so the ascending result can't simply be the order of creation.
  for (DWORD n : {12u, 2u, 7u}) ASSERT_EQ(CBTAutoConnect(n).Save(), ERROR_SUCCESS);
  // A subkey whose name is no number. It must be skipped, neither ending the walk nor appearing as
  // entry 0.
  CreateKey(HKEY_CURRENT_USER, std::u16string(kAutoConnectKeyPath) + u"\\notes");
  CBTAutoConnectIterator entries;
  std::vector<DWORD> numbers;
  DWORD number = 0;
  while (entries.GetNext(number)) numbers.push_back(number);
  EXPECT_EQ(numbers, (std::vector<DWORD>{2, 7, 12}));
}

// Registry values are unsigned, so negative numbers are stored as their two's complement.
// Thresholds change sign on the way in, 70 becoming -70, while offsets keep theirs: 0xFFFFFFFB is
// -5 and is held as -5.
TEST(Proximity, ThresholdsAreHeldNegatedAndOffsetsAsStored) {
  zel::registry::ScopedTestRegistry reg;
  const std::u16string path = u"Software\\Veltrix\\BTConfig\\Proximity";
  SetDword(HKEY_CURRENT_USER, path, u"RssiAwayHigh", 70);
  SetDword(HKEY_CURRENT_USER, path, u"RssiNearLow", 0xFFFFFFF6u);  // -10 stored: held as +10
  SetDword(HKEY_CURRENT_USER, path, u"AwayFarOffset", 0xFFFFFFFBu);
  SetDword(HKEY_CURRENT_USER, path, u"NearOffsetClose", 12);
  SetDword(HKEY_CURRENT_USER, path, u"RssiAwayLow", 300);  // does not fit: the field keeps its value
  SetDword(HKEY_CURRENT_USER, path, u"SliderInit", 40);
  // With no key name the path itself is the key, which matches where the values above were stored.
  CBTProximityCfg cfg(nullptr, path.c_str());
  // Set before the read, so that a rejected 300 can be told from one that was cut down or replaced
  // by zero.
  cfg.m_cRssiAwayLow = -50;
  ASSERT_EQ(cfg.Read(), ERROR_SUCCESS);
  EXPECT_EQ(cfg.m_cRssiAwayHigh, -70);
  EXPECT_EQ(cfg.m_cRssiNearLow, 10);
  EXPECT_EQ(cfg.m_cAwayFarOffset, -5);
  EXPECT_EQ(cfg.m_cNearOffsetClose, 12);
  EXPECT_EQ(cfg.m_cRssiAwayLow, -50);
  EXPECT_EQ(cfg.m_cRssiAwayMedium, 0);  // missing
  EXPECT_EQ(cfg.m_dwSliderInit, 40u);
}

TEST(Proximity, PutAllWritesItsEightValuesAndUnlockOnlyWhenAllowed) {
  zel::registry::ScopedTestRegistry reg;
  CBTProximityCfg cfg(u"Lock", kBTConfigKeyPath);
  // A changed threshold that must not show up among the written names: Save stores none of the
  // thresholds or offsets.
  cfg.m_cRssiAwayHigh = -70;
  reg.ClearCalls();
  ASSERT_EQ(cfg.Save(), ERROR_SUCCESS);
  EXPECT_EQ(SetValueNames(reg), (std::vector<std::string>{"enabled", "show_warning", "device", "SliderLow",
                                                          "SliderHigh", "SliderInit", "EnablePowerSave"}));
  // The unlock value is written just while this flag is set. By default it is left out, so a Save
  // can't change whether unlocking is enabled.
  cfg.m_fAllowUnlockWrite = true;
  cfg.m_dwEnableUnlock = 1;
  reg.ClearCalls();
  ASSERT_EQ(cfg.Save(), ERROR_SUCCESS);
  // Position 1 is the second write, directly after "enabled". at() throws if the list is too
  // short, where an index in brackets would read past its end.
  EXPECT_EQ(SetValueNames(reg).at(1), "enable_unlock");
}

TEST(Proximity, ReadSlidersReadsOnlyTheThreeSliders) {
  zel::registry::ScopedTestRegistry reg;
  const std::u16string path = kBTConfig + u"\\Lock";
  SetDword(HKEY_CURRENT_USER, path, u"SliderLow", 1);
  SetDword(HKEY_CURRENT_USER, path, u"SliderHigh", 2);
  SetDword(HKEY_CURRENT_USER, path, u"SliderInit", 3);
  // Stored as 1 so that reading too much would be noticed: the field must still be 0 after
  // ReadSliders.
  SetDword(HKEY_CURRENT_USER, path, u"enabled", 1);
  CBTProximityCfg cfg(u"Lock", kBTConfigKeyPath);
  ASSERT_EQ(cfg.ReadSliders(), ERROR_SUCCESS);
  // Each slider fills its own decimal digit, 1 + 20 + 300 = 321, so a swapped pair fails as surely
  // as a missing one.
  EXPECT_EQ(cfg.m_dwSliderLow + cfg.m_dwSliderHigh * 10 + cfg.m_dwSliderInit * 100, 321u);
  EXPECT_EQ(cfg.m_dwEnabled, 0u);
  CBTProximityCfg missing(u"Gone", kBTConfigKeyPath);
  // The missing key is reported to the caller and not passed off as a set of zero sliders.
  EXPECT_EQ(missing.ReadSliders(), ERROR_FILE_NOT_FOUND);
}

}  // namespace
