// Link keys: the LinkKeys key and the device record's copy stay in step; writes need the
// machine hive.
#include "config/link_keys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "config/device_settings.h"
#include "config_test_support.h"
#include "platform/registry/test_registry.h"

using namespace config_test;

namespace {

// A link key is kept in two places: under LinkKeys, in a key for the device and the second
// address, and as a copy in the device's own record. The tests write, read and delete through the
// link key functions, then look at both places directly to see that they agree. Some seed one
// place alone, to show which of the two answers and when.
constexpr BYTE kDevice[6] = {0x00, 0x1a, 0x7d, 0xda, 0x71, 0x13};
constexpr BYTE kSecond[6] = {0x00, 0x02, 0x72, 0xaa, 0xbb, 0xcc};
// The text form of kDevice: lowercase hex pairs in array order, joined by colons. These paths and
// the byte arrays must be changed together.
const std::u16string kRecord = u"Software\\Veltrix\\BTConfig\\Devices\\00:1a:7d:da:71:13";
const std::u16string kDeviceKeys = u"Software\\Veltrix\\BTConfig\\LinkKeys\\00:1a:7d:da:71:13";
const std::u16string kPairKey = kDeviceKeys + u"\\00:02:72:aa:bb:cc";
const std::vector<BYTE> kKey = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// The result of Read is ignored on purpose of use: with no record stored, the returned object
// simply holds its defaults.
CBTDevCfg ReadRecord() {
  CBTDevCfg record(u"00:1a:7d:da:71:13");
  record.Read();
  return record;
}

void SetVersion(const char16_t* version) {
  SetValue(HKEY_LOCAL_MACHINE, u"Software\\Veltrix\\Install", u"VERSION", REG_SZ, WideBytes(version, true));
}

TEST(LinkKeys, WrittenKeyReadsBackAndTheRecordHoldsTheSameBytes) {
  zel::registry::ScopedTestRegistry reg;
  ASSERT_EQ(WriteLinkKey(kDevice, kSecond, kKey.data(), u"alice"), ERROR_SUCCESS);
  BYTE out[16] = {};
  ASSERT_TRUE(ReadLinkKey(kDevice, kSecond, out));
  EXPECT_EQ(std::vector<BYTE>(out, out + 16), kKey);

  const auto stored = GetValue(HKEY_LOCAL_MACHINE, kPairKey, u"LinkKey");
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->type, REG_BINARY);
  EXPECT_EQ(stored->data, kKey);
  EXPECT_EQ(GetValue(HKEY_LOCAL_MACHINE, kPairKey, u"PairedUserName")->data, WideBytes(u"alice", true));
  EXPECT_EQ(GetValue(HKEY_LOCAL_MACHINE, kRecord, u"LinkKey")->data, kKey);
  const CBTDevCfg record = ReadRecord();
  EXPECT_TRUE(record.m_fLinkKeyPresent);
  EXPECT_EQ(std::u16string(record.m_szPairedUserName), u"alice");
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, u"Software\\Veltrix"));
}

// The refusal has to come before anything is stored: no value write is logged, and not even an
// empty parent key is left behind.
TEST(LinkKeys, ReadOnlyMachineHiveRefusesTheWriteAndNothingIsWritten) {
  zel::registry::ScopedTestRegistry reg;
  zel::registry::SetHiveReadOnly(HKEY_LOCAL_MACHINE, true);
  reg.ClearCalls();
  EXPECT_EQ(WriteLinkKey(kDevice, kSecond, kKey.data(), nullptr), ERROR_ACCESS_DENIED);
  zel::registry::SetHiveReadOnly(HKEY_LOCAL_MACHINE, false);
  for (const auto& c : reg.Calls()) EXPECT_NE(c.call, zel::registry::RegCall::SetValue);
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, u"Software\\Veltrix"));
  BYTE out[16];
  EXPECT_FALSE(ReadLinkKey(kDevice, kSecond, out));
}

TEST(LinkKeys, DeleteRemovesTheKeyAndTheRecordsCopy) {
  zel::registry::ScopedTestRegistry reg;
  ASSERT_EQ(WriteLinkKey(kDevice, kSecond, kKey.data(), nullptr), ERROR_SUCCESS);
  EXPECT_EQ(DeleteLinkKey(kDevice, kSecond), ERROR_SUCCESS);
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kPairKey));
  EXPECT_FALSE(GetValue(HKEY_LOCAL_MACHINE, kRecord, u"LinkKey").has_value());
  EXPECT_FALSE(ReadRecord().m_fLinkKeyPresent);
  BYTE out[16];
  EXPECT_FALSE(ReadLinkKey(kDevice, kSecond, out));
}

// Two pairs are stored so that removing just one would leave the device's key in place and fail
// the check on kDeviceKeys.
TEST(LinkKeys, DeleteAllRemovesEveryPairOfTheDevice) {
  zel::registry::ScopedTestRegistry reg;
  const BYTE third[6] = {9, 9, 9, 9, 9, 9};
  ASSERT_EQ(WriteLinkKey(kDevice, kSecond, kKey.data(), nullptr), ERROR_SUCCESS);
  ASSERT_EQ(WriteLinkKey(kDevice, third, kKey.data(), nullptr), ERROR_SUCCESS);
  EXPECT_EQ(DeleteAllLinkKeys(kDevice), ERROR_SUCCESS);
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kDeviceKeys));
  EXPECT_FALSE(ReadRecord().m_fLinkKeyPresent);
}

// Deleting what does not exist counts as success, and clearing the record's copy must not create
// the record as a side effect.
TEST(LinkKeys, DeletingForADeviceWithoutARecordMakesNoRecord) {
  zel::registry::ScopedTestRegistry reg;
  EXPECT_EQ(DeleteLinkKey(kDevice, kSecond), ERROR_SUCCESS);
  EXPECT_EQ(DeleteAllLinkKeys(kDevice), ERROR_SUCCESS);
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kRecord));
}

// The record's copy carries no second address, so it answers for this pair even though nothing in
// the record names kSecond.
TEST(LinkKeys, RecordsCopyAnswersWhenTheLinkKeysKeyIsMissing) {
  zel::registry::ScopedTestRegistry reg;
  SetValue(HKEY_LOCAL_MACHINE, kRecord, u"LinkKey", REG_BINARY, kKey);
  BYTE out[16] = {};
  ASSERT_TRUE(ReadLinkKey(kDevice, kSecond, out));
  EXPECT_EQ(std::vector<BYTE>(out, out + 16), kKey);
}

// Three bytes cannot be a 16-byte key. The buffer is filled with 0xEE first, so the zeros found
// afterwards prove that a failed read clears it. The read also removes the damaged pair key, so it
// is not a pure query.
TEST(LinkKeys, UnreadableKeyIsNoKeyAndIsDeleted) {
  zel::registry::ScopedTestRegistry reg;
  SetValue(HKEY_LOCAL_MACHINE, kPairKey, u"LinkKey", REG_BINARY, {1, 2, 3});
  BYTE out[16];
  std::memset(out, 0xEE, sizeof(out));
  EXPECT_FALSE(ReadLinkKey(kDevice, kSecond, out));
  EXPECT_EQ(std::vector<BYTE>(out, out + 16), std::vector<BYTE>(16, 0));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kPairKey));
}

TEST(LinkKeys, FailedKeyWriteLeavesNoHalfPair) {
  zel::registry::ScopedTestRegistry reg;
  // An oversized user name does not fail the write: the call still succeeds, and the name is left
  // out of both places instead of being cut.
  const std::u16string tooLong(400, u'n');
  // A name the record cannot hold is kept nowhere, so both places agree.
  ASSERT_EQ(WriteLinkKey(kDevice, kSecond, kKey.data(), tooLong.c_str()), ERROR_SUCCESS);
  EXPECT_FALSE(GetValue(HKEY_LOCAL_MACHINE, kPairKey, u"PairedUserName").has_value());
  EXPECT_EQ(ReadRecord().m_szPairedUserName[0], 0);
}

struct StoredCase {
  const char* label;
  const char16_t* version;  // null: no install record
  bool pairKey;
  bool recordKey;
  bool stored;
};

class LinkKeyStored : public ::testing::TestWithParam<StoredCase> {};

TEST_P(LinkKeyStored, RecordCountsOnlyBeforeVersionFive) {
  zel::registry::ScopedTestRegistry reg;
  const StoredCase& c = GetParam();
  if (c.version != nullptr) SetVersion(c.version);
  // The pair key is created without a LinkKey value in it, so its mere existence is enough for
  // IsLinkKeyStored to answer true.
  if (c.pairKey) CreateKey(HKEY_LOCAL_MACHINE, kPairKey);
  if (c.recordKey) SetValue(HKEY_LOCAL_MACHINE, kRecord, u"LinkKey", REG_BINARY, kKey);
  EXPECT_EQ(IsLinkKeyStored(kDevice, kSecond), c.stored);
}

// The record's copy counts for 4.0.1 and also when no version is stored at all, but not for 6.3.
// The "10.0" row guards the comparison: judged by its first digit it would be 1 and look older
// than five. The last row shows that an old version alone does not make a key appear stored.
INSTANTIATE_TEST_SUITE_P(
    Table, LinkKeyStored,
    ::testing::Values(StoredCase{"pair_key_exists", u"6.3.0.5800", true, false, true},
                      StoredCase{"record_only_new_version", u"6.3.0.5800", false, true, false},
                      StoredCase{"record_only_old_version", u"4.0.1", false, true, true},
                      StoredCase{"record_only_no_install", nullptr, false, true, true},
                      StoredCase{"record_only_version_ten", u"10.0", false, true, false},
                      StoredCase{"nothing_old_version", u"4.0", false, false, false}),
    [](const ::testing::TestParamInfo<StoredCase>& info) { return std::string(info.param.label); });

}  // namespace
