// CBTDevCfg: defaults, a round trip of every value, the link-key rules, refused addresses,
// name updates and the single-value routines of a device record.
#include "config/device_settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "config_test_support.h"
#include "platform/registry/test_registry.h"

using namespace config_test;

namespace {

// Tests a device record stored in the machine hive under the device's address, written in lower
// case with colons. Many checks walk DevRecordValueTable, which gives each value's registry name,
// kind, size and offset in BTDevRecordValues, so a value added to the table is covered by the
// round trip without new code. FillEveryValue sets the fields, Save writes them, and a second
// object or GetValue reads them back. The later tests use the routines that touch one value
// without loading the record.
constexpr char16_t kAddressText[] = u"00:1a:7d:da:71:13";
constexpr BYTE kAddress[6] = {0x00, 0x1a, 0x7d, 0xda, 0x71, 0x13};
const std::u16string kRecord = u"Software\\Veltrix\\BTConfig\\Devices\\00:1a:7d:da:71:13";

// An unknown name marks the test as failed and returns the first entry, so the caller still gets a
// valid reference and can run on.
const DevValueDescriptor& Descriptor(const std::u16string& name) {
  for (const auto& d : DevRecordValueTable())
    if (name == d.szName) return d;
  ADD_FAILURE() << "no value " << std::string(name.begin(), name.end());
  return DevRecordValueTable()[0];
}

// The table's offsets count from the start of BTDevRecordValues, so the object is first converted
// to that base; adding them to the address of cfg would be right only if the base sat at its
// start. The named value must be a DWORD.
DWORD& DwordField(CBTDevCfg& cfg, const std::u16string& name) {
  BTDevRecordValues& values = cfg;
  return *reinterpret_cast<DWORD*>(reinterpret_cast<BYTE*>(&values) + Descriptor(name).offset);
}

// Narrows character by character, which is enough because the value names in the table are plain
// ASCII.
std::string Label(const DevValueDescriptor& d) {
  const std::u16string name(d.szName);
  return std::string(name.begin(), name.end());
}

// Counts the recorded value writes; call ClearCalls first to leave out the seeding.
size_t SetValueCalls(const zel::registry::ScopedTestRegistry& reg) {
  size_t n = 0;
  for (const auto& c : reg.Calls())
    if (c.call == zel::registry::RegCall::SetValue) ++n;
  return n;
}

// Compares names and order together. A value that is added, dropped or moved in the table has to
// be changed here too.
TEST(DevRecordTable, ListsEveryValueOfTheRecordInWriteOrder) {
  const std::vector<std::u16string> expected = {
      u"Name", u"DevClass", u"Features", u"TimeStamp", u"FTPAuthorizationExpires", u"OPPAuthorizationExpires",
      u"BIPAuthorizationExpires", u"BPPAuthorizationExpires", u"DoNotAutoConfigure", u"LinkKey", u"PairedUserName",
      u"AllowWakeup", u"HidDisabled", u"DefaultAudio", u"Manufacturer", u"LmpVersion", u"LmpSubVersion",
      u"QNTRStack", u"Code", u"RemoteName", u"HandsfreeCfg", u"ConnectHfIfAvConnected", u"HandsFreeVersion",
      u"PopUpGenForAccessPIM", u"ShowUI", u"DisableCallNumber", u"ManualDun", u"DesktopShortcutRemovedByZEL",
      u"ProgramFilesShortcutRemovedByZEL", u"PIMSyncInit", u"PIMAcceptBizcard", u"PIMAcceptCalendarItems",
      u"PIMAcceptEmailMessages", u"PIMAcceptNotes", u"AllowHFCalls", u"IconPath", u"VoiceRecognitionEnabled",
      u"SupportQuintaraFeatures", u"QuintaraFeatures", u"ConnectMapAtStartup", u"ConnectHeadset", u"NeedSCO",
      u"PairedAsHID", u"HidHost", u"RASEntryUserName", u"RASEntryPassword", u"RASEntryPhoneNumber",
      u"RASEntryModemString", u"RASEntryRequestResult"};
  std::vector<std::u16string> names;
  for (const auto& d : DevRecordValueTable()) names.emplace_back(d.szName);
  EXPECT_EQ(names, expected);
}

struct DefaultCase {
  const char16_t* name;
  DWORD expected;
};

class DevDefaults : public ::testing::TestWithParam<DefaultCase> {};

// Covers two ways of having no value: without a record Read fails, and with an empty one it
// succeeds. The field must hold its default in both cases, so callers may use the object even
// after ERROR_FILE_NOT_FOUND.
TEST_P(DevDefaults, MissingValuesKeepTheirDefaults) {
  zel::registry::ScopedTestRegistry reg;
  CBTDevCfg missing(kAddressText);
  EXPECT_EQ(missing.Read(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(DwordField(missing, GetParam().name), GetParam().expected);
  CreateKey(HKEY_LOCAL_MACHINE, kRecord);  // a record without values
  CBTDevCfg empty(kAddressText);
  EXPECT_EQ(empty.Read(), ERROR_SUCCESS);
  EXPECT_EQ(DwordField(empty, GetParam().name), GetParam().expected);
}

// The names listed must belong to DWORD fields, since DwordField reads four bytes at the value's
// offset whatever its kind.
INSTANTIATE_TEST_SUITE_P(Table, DevDefaults,
                         ::testing::Values(DefaultCase{u"Manufacturer", 0xFFFFFFFF}, DefaultCase{u"HandsfreeCfg", 2},
                                           DefaultCase{u"ConnectHeadset", 3}, DefaultCase{u"ShowUI", 1},
                                           DefaultCase{u"AllowHFCalls", 1}, DefaultCase{u"NeedSCO", 1},
                                           DefaultCase{u"HidHost", 1},
                                           DefaultCase{u"DesktopShortcutRemovedByZEL", 1},
                                           DefaultCase{u"ProgramFilesShortcutRemovedByZEL", 1},
                                           DefaultCase{u"TimeStamp", 0}, DefaultCase{u"PIMSyncInit", 0},
                                           DefaultCase{u"RASEntryRequestResult", 0}));

// Gives every value of the record a distinct, non-default content.
void FillEveryValue(CBTDevCfg& cfg) {
  BTDevRecordValues& values = cfg;
  int i = 0;
  for (const auto& d : DevRecordValueTable()) {
    BYTE* field = reinterpret_cast<BYTE*>(&values) + d.offset;
    // Numbers the values by their place in the table, from 1. LinkKey is tenth, so its bytes run
    // 70, 71, 72 and on; a DWORD in fourth place gets 1004.
    const std::string tag = "v" + std::to_string(++i);
    switch (d.kind) {
      case DevValueKind::Dword:
        *reinterpret_cast<DWORD*>(field) = 1000u + static_cast<DWORD>(i);
        break;
      // Flags are read back as 0 or 1, so a larger number would not survive the round trip.
      case DevValueKind::Flag:
        *reinterpret_cast<DWORD*>(field) = 1;
        break;
      case DevValueKind::ByteText:
        std::memcpy(field, tag.c_str(), tag.size() + 1);
        break;
      case DevValueKind::WideTextBinary:
      case DevValueKind::WideString:
      case DevValueKind::PairedUserName:
        // Runs up to and including tag.size(), which copies the NUL as well.
        for (size_t k = 0; k <= tag.size(); ++k) reinterpret_cast<WCHAR*>(field)[k] = static_cast<WCHAR>(tag.c_str()[k]);
        break;
      case DevValueKind::Binary:
      case DevValueKind::LinkKey:
        for (size_t k = 0; k < d.size; ++k) field[k] = static_cast<BYTE>(i * 7 + static_cast<int>(k));
        break;
    }
  }
  // Not part of the table, so the loop cannot set it. Without it the paired user name would not be
  // written, and the round trip would fail on that value.
  cfg.m_fLinkKeyPresent = true;
}

TEST(DevRoundTrip, EveryValueWrittenBySaveReadsBackEqual) {
  zel::registry::ScopedTestRegistry reg;
  CBTDevCfg written(kAddressText);
  FillEveryValue(written);
  ASSERT_EQ(written.Save(), ERROR_SUCCESS);

  CBTDevCfg back(kAddressText);
  ASSERT_EQ(back.Read(), ERROR_SUCCESS);
  EXPECT_TRUE(back.m_fLinkKeyPresent);
  EXPECT_EQ(std::memcmp(back.m_bdAddr, kAddress, 6), 0);
  const BTDevRecordValues& a = written;
  const BTDevRecordValues& b = back;
  for (const auto& d : DevRecordValueTable()) {
    // Compares each field over its full size, including the bytes behind a text's NUL. That works
    // because both objects start from the same defaults and Read has to leave the rest of the
    // field alone. Comparing value by value also lets the label name the one that differs.
    EXPECT_EQ(std::memcmp(reinterpret_cast<const BYTE*>(&a) + d.offset, reinterpret_cast<const BYTE*>(&b) + d.offset,
                          d.size),
              0)
        << Label(d);
  }
}

TEST(DevRoundTrip, ValuesAreStoredWithTheirTypesAndSizes) {
  zel::registry::ScopedTestRegistry reg;
  CBTDevCfg written(kAddressText);
  FillEveryValue(written);
  ASSERT_EQ(written.Save(), ERROR_SUCCESS);
  int i = 0;
  for (const auto& d : DevRecordValueTable()) {
    // Must count in step with FillEveryValue, because the expected sizes follow from the tag's
    // length: "v9" takes 3 bytes as narrow text, and "v10" takes 4, or 8 as wide text.
    const std::string tag = "v" + std::to_string(++i);
    const std::string label = Label(d);
    const auto v = GetValue(HKEY_LOCAL_MACHINE, kRecord, d.szName);
    ASSERT_TRUE(v.has_value()) << label;
    switch (d.kind) {
      case DevValueKind::Dword:
      case DevValueKind::Flag:
        EXPECT_EQ(v->type, REG_DWORD) << label;
        EXPECT_EQ(v->data.size(), 4u) << label;
        break;
      // Text kinds are stored only up to their NUL, while the Binary and LinkKey kinds below take
      // the whole field.
      case DevValueKind::ByteText:
        EXPECT_EQ(v->type, REG_BINARY) << label;
        EXPECT_EQ(v->data.size(), tag.size() + 1) << label;
        break;
      case DevValueKind::WideTextBinary:
      case DevValueKind::PairedUserName:
        EXPECT_EQ(v->type, REG_BINARY) << label;
        EXPECT_EQ(v->data.size(), (tag.size() + 1) * 2) << label;
        break;
      case DevValueKind::WideString:
        EXPECT_EQ(v->type, REG_SZ) << label;
        EXPECT_EQ(v->data.size(), (tag.size() + 1) * 2) << label;
        break;
      case DevValueKind::Binary:
      case DevValueKind::LinkKey:
        EXPECT_EQ(v->type, REG_BINARY) << label;
        EXPECT_EQ(v->data.size(), d.size) << label;
        break;
    }
  }
}

TEST(DevRecord, CodeOfFourCharactersIsStoredWithItsNul) {
  zel::registry::ScopedTestRegistry reg;
  CBTDevCfg cfg(kAddressText);
  // Ten bytes: four characters and the NUL, two bytes each.
  std::memcpy(cfg.m_szCode, u"1234", 10);
  ASSERT_EQ(cfg.Save(), ERROR_SUCCESS);
  const auto v = GetValue(HKEY_LOCAL_MACHINE, kRecord, u"Code");
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->data, WideBytes(u"1234", true));
}

// Any stored number other than 0 reads as 1 for a flag, here 5 and 0xFFFFFFFF. TimeStamp is a
// plain number and keeps its 5.
TEST(DevRecord, FlagsReadAsZeroOrOne) {
  zel::registry::ScopedTestRegistry reg;
  SetDword(HKEY_LOCAL_MACHINE, kRecord, u"AllowWakeup", 5);
  SetDword(HKEY_LOCAL_MACHINE, kRecord, u"HidDisabled", 0xFFFFFFFF);
  SetDword(HKEY_LOCAL_MACHINE, kRecord, u"TimeStamp", 5);
  CBTDevCfg cfg(kAddressText);
  ASSERT_EQ(cfg.Read(), ERROR_SUCCESS);
  EXPECT_EQ(cfg.m_dwAllowWakeup, 1u);
  EXPECT_EQ(cfg.m_dwHidDisabled, 1u);
  EXPECT_EQ(cfg.m_dwTimeStamp, 5u);
}

// One bad value does not fail the read; it is skipped and the field keeps what it had. The four
// cases are a name that fills its buffer without a NUL, a class of two bytes instead of three, a
// number stored as text, and 600 bytes of binary for the icon path. Constructor values serve as
// the old content, so a field that was wiped would show.
TEST(DevRecord, MalformedValuesLeaveTheirFields) {
  zel::registry::ScopedTestRegistry reg;
  SetValue(HKEY_LOCAL_MACHINE, kRecord, u"Name", REG_BINARY, std::vector<BYTE>(BD_NAME_LEN, 'n'));  // no NUL
  SetValue(HKEY_LOCAL_MACHINE, kRecord, u"DevClass", REG_BINARY, {1, 2});
  SetValue(HKEY_LOCAL_MACHINE, kRecord, u"ShowUI", REG_SZ, WideBytes(u"0", true));
  SetValue(HKEY_LOCAL_MACHINE, kRecord, u"IconPath", REG_BINARY, std::vector<BYTE>(600, 'a'));
  CBTDevCfg cfg(kAddressText, reinterpret_cast<const BYTE*>("\x01\x02\x03"), "Phone");
  ASSERT_EQ(cfg.Read(), ERROR_SUCCESS);
  EXPECT_STREQ(cfg.m_szName, "Phone");
  EXPECT_EQ(cfg.m_abDevClass[2], 3);
  EXPECT_EQ(cfg.m_dwShowUI, 1u);
  EXPECT_EQ(cfg.m_szIconPath[0], 0);
}

TEST(DevLinkKey, AKeyOfAnotherSizeIsNoKeyAndIsRemovedAtTheNextSave) {
  zel::registry::ScopedTestRegistry reg;
  SetValue(HKEY_LOCAL_MACHINE, kRecord, u"LinkKey", REG_BINARY, std::vector<BYTE>(15, 0x33));
  CBTDevCfg cfg(kAddressText);
  // The object starts out claiming to have a key, so the checks after Read prove that a stored key
  // of 15 bytes clears both the flag and the bytes.
  cfg.m_fLinkKeyPresent = true;
  cfg.m_abLinkKey[0] = 9;
  ASSERT_EQ(cfg.Read(), ERROR_SUCCESS);
  EXPECT_FALSE(cfg.m_fLinkKeyPresent);
  EXPECT_EQ(cfg.m_abLinkKey[0], 0);
  // Read's key is read-only: the deletion waits for a write.
  EXPECT_TRUE(GetValue(HKEY_LOCAL_MACHINE, kRecord, u"LinkKey").has_value());
  // Saving without a key present deletes the stored value, so the malformed one does not stay
  // behind.
  ASSERT_EQ(cfg.Save(), ERROR_SUCCESS);
  EXPECT_FALSE(GetValue(HKEY_LOCAL_MACHINE, kRecord, u"LinkKey").has_value());
}

TEST(DevLinkKey, PairedUserNameIsWrittenOnlyWithALinkKey) {
  zel::registry::ScopedTestRegistry reg;
  CBTDevCfg cfg(kAddressText);
  // Twelve bytes: five characters and the NUL, two bytes each.
  std::memcpy(cfg.m_szPairedUserName, u"alice", 12);
  ASSERT_EQ(cfg.Save(), ERROR_SUCCESS);
  EXPECT_FALSE(GetValue(HKEY_LOCAL_MACHINE, kRecord, u"PairedUserName").has_value());
  // Only the flag changes between the two saves, which ties the user name to it.
  cfg.m_fLinkKeyPresent = true;
  ASSERT_EQ(cfg.Save(), ERROR_SUCCESS);
  const auto v = GetValue(HKEY_LOCAL_MACHINE, kRecord, u"PairedUserName");
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->data, WideBytes(u"alice", true));
}

TEST(DevRecord, ReadOnlyMachineHiveRefusesSaveAndNothingIsWritten) {
  zel::registry::ScopedTestRegistry reg;
  zel::registry::SetHiveReadOnly(HKEY_LOCAL_MACHINE, true);
  // Clears the call log so that the count below covers only the save. A count of 0 shows that Save
  // gave up before trying any value, not merely that the writes were refused.
  reg.ClearCalls();
  CBTDevCfg cfg(kAddressText);
  FillEveryValue(cfg);
  EXPECT_EQ(cfg.Save(), ERROR_ACCESS_DENIED);
  zel::registry::SetHiveReadOnly(HKEY_LOCAL_MACHINE, false);
  EXPECT_EQ(SetValueCalls(reg), 0u);
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kRecord));
}

// The value is seeded as 1 while the hive can still be written, then a write of 0 is attempted;
// reading 1 afterwards shows that it had no effect.
TEST(DevSingleValues, DwordWriteIntoAReadOnlyMachineHiveIsRefused) {
  zel::registry::ScopedTestRegistry reg;
  SetDword(HKEY_LOCAL_MACHINE, kRecord, u"ShowUI", 1);
  zel::registry::SetHiveReadOnly(HKEY_LOCAL_MACHINE, true);
  EXPECT_EQ(WriteDeviceDwordValue(kAddress, u"ShowUI", 0), ERROR_ACCESS_DENIED);
  zel::registry::SetHiveReadOnly(HKEY_LOCAL_MACHINE, false);
  EXPECT_EQ(CBTDevCfg::ReadDwordValue(kAddress, u"ShowUI"), 1u);
}

// The address text becomes a key name, so its form is checked strictly: six pairs of hex digits
// with colons. The cases are a relative path, five pairs, a digit that is not hex, dashes and
// seven pairs. The empty list at the end shows that no refused save created a key on the way.
TEST(DevRecord, TextThatIsNotAnAddressIsRefused) {
  zel::registry::ScopedTestRegistry reg;
  for (const char16_t* text : {u"..\\..\\Install", u"00:1a:7d:da:71", u"00:1a:7d:da:71:1g", u"00-1a-7d-da-71-13",
                               u"00:1a:7d:da:71:13:00"}) {
    CBTDevCfg cfg(text);
    EXPECT_EQ(cfg.Save(), ERROR_INVALID_NAME);
    EXPECT_EQ(cfg.Read(), ERROR_INVALID_NAME);
  }
  EXPECT_TRUE(SubkeyNames(HKEY_LOCAL_MACHINE, u"Software\\Veltrix").empty());
}

TEST(DevRecord, AddressIsParsedAndAnEmptyNameIsFormedFromIt) {
  zel::registry::ScopedTestRegistry reg;
  CBTDevCfg upper(u"00:1A:7D:DA:71:13");
  EXPECT_EQ(std::memcmp(upper.m_bdAddr, kAddress, 6), 0);
  // Built without text, so the address is filled in by hand. Save forms the lower-case colon text
  // from it and also stores it in m_szKeyName.
  CBTDevCfg unnamed(nullptr);
  std::memcpy(unnamed.m_bdAddr, kAddress, 6);
  ASSERT_EQ(unnamed.Save(), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(unnamed.m_szKeyName), kAddressText);
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kRecord));
}

// One starting pair of names and one new name, with the expected outcome of UpdateName and,
// separately, of UpdateDisplayName.
struct NameCase {
  const char* label;
  const char* name;
  const char* remoteName;
  const char* update;
  bool updateNameResult;
  const char* nameAfter;
  const char* remoteAfter;
  bool displayResult;  // UpdateDisplayName from the same start
  const char* displayNameAfter;
  const char* displayRemoteAfter;
};

class DevNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(DevNames, UpdatesChangeOnlyWhatTheyShould) {
  const NameCase& c = GetParam();
  CBTDevCfg cfg(kAddressText);
  std::strcpy(cfg.m_szName, c.name);
  std::strcpy(cfg.m_szRemoteName, c.remoteName);
  EXPECT_EQ(cfg.UpdateName(c.update), c.updateNameResult);
  EXPECT_STREQ(cfg.m_szName, c.nameAfter);
  EXPECT_STREQ(cfg.m_szRemoteName, c.remoteAfter);

  // A second object with the same start, since the first has already been changed by UpdateName.
  CBTDevCfg shown(kAddressText);
  std::strcpy(shown.m_szName, c.name);
  std::strcpy(shown.m_szRemoteName, c.remoteName);
  EXPECT_EQ(shown.UpdateDisplayName(c.update), c.displayResult);
  EXPECT_STREQ(shown.m_szName, c.displayNameAfter);
  EXPECT_STREQ(shown.m_szRemoteName, c.displayRemoteAfter);
}

// UpdateName sets m_szName and fills an empty remote name with the previous one: "Phone" and ""
// updated to "Other" give "Other" and "Phone". UpdateDisplayName changes the name that is shown,
// which is the remote name if set and otherwise m_szName: "Phone" and "Mine" become "Phone" and
// "Other", and with an empty remote name it is m_szName that changes. Both answer false when
// nothing had to change.
INSTANTIATE_TEST_SUITE_P(
    Table, DevNames,
    ::testing::Values(NameCase{"same_name_remote_empty", "Phone", "", "Phone", true, "Phone", "Phone", false, "Phone", ""},
                      NameCase{"same_name_remote_set", "Phone", "Mine", "Phone", false, "Phone", "Mine", true, "Phone",
                               "Phone"},
                      NameCase{"new_name", "Phone", "Mine", "Other", true, "Other", "Mine", true, "Phone", "Other"},
                      NameCase{"new_name_remote_empty", "Phone", "", "Other", true, "Other", "Phone", true, "Other", ""},
                      NameCase{"shown_name_unchanged", "Phone", "Mine", "Mine", true, "Mine", "Mine", false, "Phone",
                               "Mine"}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.label); });

// The limit holds on both ways in, the update and the constructor, and a cut name still counts as
// a change.
TEST(DevNames, ANameIsCutTo247Bytes) {
  CBTDevCfg cfg(kAddressText);
  const std::string longName(300, 'x');
  EXPECT_TRUE(cfg.UpdateName(longName.c_str()));
  EXPECT_EQ(std::strlen(cfg.m_szName), 247u);
  CBTDevCfg constructed(kAddressText, nullptr, longName.c_str());
  EXPECT_EQ(std::strlen(constructed.m_szName), 247u);
}

// The answer 0 stands for a missing record, a missing value and a wrong type alike, so it cannot
// be told from a stored 0. The binary value holds the same four bytes as the number 7 and is still
// not accepted.
TEST(DevSingleValues, DwordReadNeedsAFourByteDword) {
  zel::registry::ScopedTestRegistry reg;
  EXPECT_EQ(CBTDevCfg::ReadDwordValue(kAddress, u"ShowUI"), 0u);
  SetDword(HKEY_LOCAL_MACHINE, kRecord, u"ShowUI", 7);
  SetValue(HKEY_LOCAL_MACHINE, kRecord, u"Binary", REG_BINARY, {7, 0, 0, 0});
  EXPECT_EQ(CBTDevCfg::ReadDwordValue(kAddress, u"ShowUI"), 7u);
  EXPECT_EQ(CBTDevCfg::ReadDwordValue(kAddress, u"Binary"), 0u);
  EXPECT_EQ(CBTDevCfg::ReadDwordValue(kAddress, u"Missing"), 0u);
}

// Success answers the size of the buffer, not of the data: three stored bytes in a buffer of eight
// give 8. Treat the result as yes or no, because it does not tell how many bytes are valid. A
// buffer that is too small stays untouched, and an empty value or one of another type also gives
// 0.
TEST(DevSingleValues, BinaryReadAnswersTheBufferSizeOrZero) {
  zel::registry::ScopedTestRegistry reg;
  SetValue(HKEY_LOCAL_MACHINE, kRecord, u"Features", REG_BINARY, {1, 2, 3});
  SetValue(HKEY_LOCAL_MACHINE, kRecord, u"Empty", REG_BINARY, {});
  SetDword(HKEY_LOCAL_MACHINE, kRecord, u"Dw", 1);
  BYTE buffer[8] = {};
  EXPECT_EQ(ReadDeviceBinaryValue(kAddress, u"Features", buffer, sizeof(buffer)), 8u);
  EXPECT_EQ(buffer[2], 3);
  BYTE small[2] = {0xEE, 0xEE};
  EXPECT_EQ(ReadDeviceBinaryValue(kAddress, u"Features", small, sizeof(small)), 0u);
  EXPECT_EQ(small[0], 0xEE);
  EXPECT_EQ(ReadDeviceBinaryValue(kAddress, u"Empty", buffer, sizeof(buffer)), 0u);
  EXPECT_EQ(ReadDeviceBinaryValue(kAddress, u"Dw", buffer, sizeof(buffer)), 0u);
}

// Writing one value opens the record but does not create it, so an unknown device does not gain a
// record holding a single value.
TEST(DevSingleValues, DwordWriteNeedsAnExistingRecord) {
  zel::registry::ScopedTestRegistry reg;
  EXPECT_EQ(WriteDeviceDwordValue(kAddress, u"ShowUI", 0), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kRecord));
  CreateKey(HKEY_LOCAL_MACHINE, kRecord);
  EXPECT_EQ(WriteDeviceDwordValue(kAddress, u"ShowUI", 0), ERROR_SUCCESS);
  EXPECT_EQ(CBTDevCfg::ReadDwordValue(kAddress, u"ShowUI"), 0u);
  EXPECT_EQ(WriteDeviceDwordValue(kAddress, u"PIMSyncInit", 1), ERROR_SUCCESS);
  // Loads the whole record to show that a value written alone is seen by the class as well.
  CBTDevCfg cfg(kAddressText);
  ASSERT_EQ(cfg.Read(), ERROR_SUCCESS);
  EXPECT_TRUE(cfg.IsPIMSyncInitialized());
}

}  // namespace
