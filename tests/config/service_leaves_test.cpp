// The per-profile service entries, one typed suite over all fourteen: the security and own
// defaults, locating the entry by service class, a full write and re-read, and whether the
// leaf's own level group covers its values. Profile quirks follow below the suite.
#include "config/service_leaves.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "appsvc_test_support.h"
#include "config/settings_iterators.h"
#include "config_test_support.h"
#include "platform/registry/test_registry.h"

using namespace appsvc_test;
using namespace config_test;
using zel::config::CopyWideField;

namespace {

// Runs the same tests over every leaf class in the type list, with the expected values for each
// taken from a table of Leaf specializations. A leaf finds its entry by scanning the services key
// for its own service class, so SeedEntry has to put entries there before Read. Saving an object
// without a key name creates a new numbered entry. The tests after the suite cover behaviour that
// single profiles add to this.
const std::u16string kServices = kServicesKeyPath;

// Declared without a general definition, so a type added to the suite but not to the table fails
// to compile instead of being tested against nothing.
template <class T>
struct Leaf;

// The group argument tells whether the leaf brings its own comparison of its values. The trailing
// arguments are its defaults as "Name=value" texts, in the order in which OwnValues lists them.
#define LEAF(Class, uuid, security, group, ...)                          \
  template <>                                                            \
  struct Leaf<Class> {                                                   \
    static constexpr DWORD kUuid = uuid;                                 \
    static constexpr const char* kSecurity = security;                   \
    static constexpr bool kHasGroup = group;                             \
    static std::vector<std::string> Defaults() { return {__VA_ARGS__}; } \
  };

// Spelling belongs to the expectation: the second leaf says "Baudrate" and the third "BaudRate".
// These are value names from the registry tables, compared as exact text, so they must not be made
// uniform.
LEAF(CBTSPPServiceCfg, 0x1101, "1,1,1", true, "ComPortNumber=0", "UserInstalled=0")
LEAF(CBTDUNServiceCfg, 0x1103, "1,1,1", true, "ModemComPortNumber=0", "FlowControl=1", "Baudrate=57600")
LEAF(CBTFAXServiceCfg, 0x1111, "1,1,1", true, "ModemComPortNumber=0", "FlowControl=1", "BaudRate=57600")
LEAF(CBTLAPServiceCfg, 0x1102, "1,1,1", true, "NetworkMode=1", "NetworkAccessDescription=")
LEAF(CBTOPPServiceCfg, 0x1105, "0,0,0", true, "DefaultBusinessCard=", "InboxDirectory=", "AcceptBusinessCards=0",
     "AcceptCalendarItems=0", "AcceptEmailMessages=0", "AcceptNotes=0", "AcceptOther=0", "SendBusinessCardOnRequest=0",
     "AllowOpenReceivedFile=1", "ImageSaveFolder=", "AudioSaveFolder=", "VideoSaveFolder=", "ImageFileOption=0",
     "AudioFileOption=0", "VideoFileOption=0", "ImageOpenCommand=", "AudioOpenCommand=", "VideoOpenCommand=")
LEAF(CBTBIPServiceCfg, 0x111B, "0,0,0", true, "InboxDirectory=")
LEAF(CBTFTPServiceCfg, 0x1106, "1,1,1", true, "Root=", "FlistFormat=0", "DenyHiddenAccess=1", "DenyReadOnlyAccess=1")
LEAF(CBTVDPServiceCfg, 0x1304, "1,1,1", true, "UserSinkApp=", "DefaultAction=1", "WaitForRegisterTimeout=0",
     "VdpReconnect=0", "LastVdpSource=000000000000")
LEAF(CBTSYNCServiceCfg, 0x1104, "1,1,1", true, "LocalStoreDirectory=", "SyncBusinessCards=0", "SyncCalendarItems=0",
     "SyncEmailMessages=0", "SyncNotes=0")
LEAF(CBTPrintServiceCfg, 0x1126, "1,1,1", true, "PrinterName=", "TempDirectory=")
LEAF(CBTHidDevServiceCfg, 0x1124, "1,1,1", false, "ObexThrottleBytes=1000")
LEAF(CBTHAGServiceCfg, 0x1112, "1,1,1", true, "BDAddress=000000000000", "ConnectedUUID=0")
LEAF(CBTHSPServiceCfg, 0x1108, "1,1,1", false, "HfpName=", "AvName=", "SendCkpdToDisconnect=0")
LEAF(CBTHFPServiceCfg, 0x111E, "1,1,1", false, "HfpName=", "AvName=", "SendCkpdToDisconnect=0")

#undef LEAF

std::string Security(const CBTAppSrvCfg& cfg) {
  // Joins authorization, authentication and encryption in that order, so one text comparison
  // covers the three and a failure prints them together.
  return std::to_string(cfg.m_dwAuthorization) + "," + std::to_string(cfg.m_dwAuthentication) + "," +
         std::to_string(cfg.m_dwEncryption);
}

// The SPP leaf has no virtual Read: its own Read forms locate the entry.
template <class T>
DWORD ReadLeaf(T& cfg) {
  // T is the concrete leaf, so the call resolves to the Read that this class declares itself, if
  // it has one, with its default arguments.
  return cfg.Read();
}

template <class T>
class ServiceLeaf : public ::testing::Test {
 protected:
  // Held by the fixture, so every test of every leaf type starts with an empty registry and
  // entries of one type cannot be found by the next.
  zel::registry::ScopedTestRegistry reg;
};

using ServiceLeafTypes =
    ::testing::Types<CBTSPPServiceCfg, CBTDUNServiceCfg, CBTFAXServiceCfg, CBTLAPServiceCfg, CBTOPPServiceCfg,
                     CBTBIPServiceCfg, CBTFTPServiceCfg, CBTVDPServiceCfg, CBTSYNCServiceCfg, CBTPrintServiceCfg,
                     CBTHidDevServiceCfg, CBTHAGServiceCfg, CBTHSPServiceCfg, CBTHFPServiceCfg>;
TYPED_TEST_SUITE(ServiceLeaf, ServiceLeafTypes);

TYPED_TEST(ServiceLeaf, ConstructsWithTheProfileDefaults) {
  const TypeParam cfg;
  // The class constant is what Read searches for. The UUID field of the object is a separate thing
  // and starts at 0, as checked below.
  EXPECT_EQ(TypeParam::kServiceUuid, Leaf<TypeParam>::kUuid);
  EXPECT_EQ(Security(cfg), Leaf<TypeParam>::kSecurity);
  EXPECT_EQ(Render(cfg.OwnValues()), Leaf<TypeParam>::Defaults());
  EXPECT_EQ(cfg.m_dwUUID, 0u);
  EXPECT_EQ(cfg.m_dwDefaultRadio, 1u);
  EXPECT_EQ(cfg.m_dwInstallOnDemand, 1u);
  EXPECT_EQ(cfg.m_dwAuto, 0u);
  EXPECT_EQ(std::u16string(cfg.m_szKeyPath), kServices);
}

TYPED_TEST(ServiceLeaf, ReadWithoutAnEntryOfItsClassReturnsNotFoundAndKeepsDefaults) {
  // An entry of a foreign class makes sure that Read compares the UUID and does not simply take
  // the first entry it meets.
  SeedEntry(kServices, u"0001", 0x9999, u"Other");
  TypeParam cfg;
  EXPECT_EQ(ReadLeaf(cfg), ERROR_FILE_NOT_FOUND);
  // The key name stays empty after a failed search, so a later Save would create a new entry and
  // not overwrite the foreign one.
  EXPECT_EQ(cfg.m_szKeyName[0], u'\0');
  EXPECT_EQ(Render(cfg.OwnValues()), Leaf<TypeParam>::Defaults());
  EXPECT_EQ(cfg.m_szName[0], u'\0');
}

TYPED_TEST(ServiceLeaf, ReadLocatesTheFirstEntryOfItsClassInRegistryOrder) {
  // Created out of order: the registry enumerates them sorted, and the first one wins.
  SeedEntry(kServices, u"0004", Leaf<TypeParam>::kUuid, u"Later");
  SeedEntry(kServices, u"0001", 0x9999, u"Other");
  SeedEntry(kServices, u"0002", Leaf<TypeParam>::kUuid, u"First");
  TypeParam cfg;
  ASSERT_EQ(ReadLeaf(cfg), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(cfg.m_szKeyName), u"0002");
  EXPECT_EQ(std::u16string(cfg.m_szName), u"First");
  EXPECT_EQ(cfg.m_dwUUID, Leaf<TypeParam>::kUuid);
}

TYPED_TEST(ServiceLeaf, WrittenEntryReadsBackValueForValue) {
  SeedEntry(kServices, u"0001", 0x9999);
  SeedEntry(kServices, u"0003", 0x9998);
  TypeParam written;
  // Has to be set by hand, because a new object holds 0. An entry saved with 0 would not be found
  // by the Read below, which searches for the class UUID.
  written.m_dwUUID = Leaf<TypeParam>::kUuid;
  written.m_dwAuto = 1;
  CopyWideField(written.m_szName, u"My service");
  // Gives each own value different content, so two values swapped between writing and reading
  // would not compare equal.
  SetAllDistinct(written.OwnValues());
  ASSERT_EQ(written.Save(), ERROR_SUCCESS);
  // "0001" and "0003" exist, so the new entry is "0004". The gap at "0002" is not filled, unlike
  // in the service cache.
  EXPECT_EQ(std::u16string(written.m_szKeyName), u"0004");  // the next number after the highest

  TypeParam read;
  // The new object has no key name and must find the entry by its class, passing over the two
  // foreign ones.
  ASSERT_EQ(ReadLeaf(read), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(read.m_szKeyName), u"0004");
  EXPECT_EQ(std::u16string(read.m_szName), u"My service");
  EXPECT_EQ(read.m_dwAuto, 1u);
  const TypeParam defaults;
  // The three lists come from the same class, so index i refers to the same value in each of them.
  const CfgValueList w = written.OwnValues(), r = read.OwnValues(), d = defaults.OwnValues();
  ASSERT_EQ(w.size(), r.size());
  for (size_t i = 0; i < w.size(); ++i) {
    SCOPED_TRACE(zel::text::Utf16ToUtf8(w[i].szName));
    // A value the leaf never writes comes back as its default.
    EXPECT_TRUE(FieldBytesEqual(r[i], w[i].Has(zel::config::kCfgReadOnly) ? d[i] : w[i]));
  }
}

TYPED_TEST(ServiceLeaf, OwnValuesTakePartInComparisonOnlyWithALevelGroup) {
  TypeParam a;
  TypeParam b;
  // Changing the first own value is enough to tell whether the comparison looks at own values at
  // all.
  SetDistinct(b.OwnValues()[0], 7);
  // Resolves to the leaf's own group where it has one, else to CBTServiceCfg's.
  EXPECT_EQ(a == b, !Leaf<TypeParam>::kHasGroup);
  TypeParam c;
  // Copying carries the own values in both kinds of leaf, even where the comparison above ignored
  // them. Two objects that compare equal may therefore still differ in what they hold.
  c = b;
  EXPECT_TRUE(FieldBytesEqual(c.OwnValues()[0], b.OwnValues()[0]));
  const TypeParam copy(b);
  EXPECT_TRUE(FieldBytesEqual(copy.OwnValues()[0], b.OwnValues()[0]));
}

TEST(ServiceEntries, IteratorWalksTheEntriesInRegistryOrder) {
  zel::registry::ScopedTestRegistry reg;
  for (const char16_t* key : {u"0005", u"0002", u"0001"}) SeedEntry(kServices, key, 0x1101);
  // Saved without a key name while "0005" is the highest number, so it becomes "0006". Together
  // with the three seeded entries that makes the count of 4, and the walk shows it in last place.
  CBTDUNServiceCfg dun;
  dun.m_dwUUID = 0x1103;
  ASSERT_EQ(dun.Save(), ERROR_SUCCESS);
  CBTServiceCfgIterator services;
  EXPECT_EQ(services.GetCount(), 4u);
  std::vector<std::u16string> walked;
  WCHAR szName[CFG_KEY_CHARS];
  while (services.GetNext(szName)) walked.emplace_back(szName);
  EXPECT_EQ(walked, (std::vector<std::u16string>{u"0001", u"0002", u"0005", u"0006"}));
}

TEST(SerialPortService, ReadsTheEntryOfTheGivenNameOrElseTheFirst) {
  zel::registry::ScopedTestRegistry reg;
  SeedEntry(kServices, u"0001", 0x1101, u"COM A");
  SeedEntry(kServices, u"0002", 0x1101, u"COM B");
  // Only the second entry gets a port number, so the 7 read below proves that the values came from
  // the entry with the given name.
  SetDword(HKEY_CURRENT_USER, kServices + u"\\0002", u"ComPortNumber", 7);
  CBTSPPServiceCfg named;
  ASSERT_EQ(named.Read(u"COM B"), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(named.m_szKeyName), u"0002");
  EXPECT_EQ(named.m_dwComPortNumber, 7u);
  CBTSPPServiceCfg first;
  ASSERT_EQ(first.Read(), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(first.m_szKeyName), u"0001");
  CBTSPPServiceCfg wrongCase;
  // The name must match in case too. There is no fallback to the first entry once a name was
  // given, although two entries of the class exist.
  EXPECT_EQ(wrongCase.Read(u"com b"), ERROR_FILE_NOT_FOUND);
  CBTSPPServiceCfg byUuid;
  SeedEntry(kServices, u"0003", 0x1103, u"Dial-up");
  // With a UUID as argument the search leaves the leaf's own class: this serial port object loads
  // the entry of class 0x1103. The DWORD type selects that form of Read.
  ASSERT_EQ(byUuid.Read(DWORD{0x1103}), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(byUuid.m_szKeyName), u"0003");
}

TEST(FileTransferService, SaveKeepsTheStoredListingFormat) {
  zel::registry::ScopedTestRegistry reg;
  SeedEntry(kServices, u"0001", 0x1106);
  SetDword(HKEY_CURRENT_USER, kServices + u"\\0001", u"FlistFormat", 1);
  CBTFTPServiceCfg ftp;
  ASSERT_EQ(ftp.Read(), ERROR_SUCCESS);
  EXPECT_EQ(ftp.m_dwFlistFormat, 1u);
  // Changed in the object only to show that Save leaves this value out: the registry still holds 1
  // afterwards, so the setting can be read through this class but not altered.
  ftp.m_dwFlistFormat = 0;
  ASSERT_EQ(ftp.Save(), ERROR_SUCCESS);
  const auto stored = GetValue(HKEY_CURRENT_USER, kServices + u"\\0001", u"FlistFormat");
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->data, (std::vector<BYTE>{1, 0, 0, 0}));
}

TEST(AudioGatewayService, DeviceAndServiceStartFromZeroOnEveryRead) {
  zel::registry::ScopedTestRegistry reg;
  SeedEntry(kServices, u"0001", 0x1112);
  CBTHAGServiceCfg hag;
  // The seeded entry has neither of the two values. Filling both fields beforehand shows that Read
  // clears them first and does not leave the old device in place.
  std::memset(hag.m_abBDAddress, 0xAA, sizeof(hag.m_abBDAddress));
  hag.m_dwConnectedUUID = 0x111F;
  ASSERT_EQ(hag.Read(), ERROR_SUCCESS);
  EXPECT_EQ(Hex(hag.m_abBDAddress, 6), "000000000000");
  EXPECT_EQ(hag.m_dwConnectedUUID, 0u);
}

TEST(HeadsetServices, NamesStartEmptyOnEveryRead) {
  zel::registry::ScopedTestRegistry reg;
  SeedEntry(kServices, u"0001", 0x1108);
  SeedEntry(kServices, u"0002", 0x111E);
  // Stored for the second profile only, so the two objects below show both outcomes: a missing
  // name ends up empty, and a present one replaces the stale text.
  SetValue(HKEY_CURRENT_USER, kServices + u"\\0002", u"AvName", REG_SZ, WideBytes(u"Stereo", true));
  CBTHSPServiceCfg hsp;
  CopyWideField(hsp.m_szHfpName, u"stale");
  hsp.m_dwSendCkpdToDisconnect = 5;
  ASSERT_EQ(hsp.Read(), ERROR_SUCCESS);
  EXPECT_EQ(hsp.m_szHfpName[0], u'\0');
  EXPECT_EQ(hsp.m_dwSendCkpdToDisconnect, 5u);  // an ordinary value: missing keeps the field
  CBTHFPServiceCfg hfp;
  CopyWideField(hfp.m_szAvName, u"stale");
  // The stale name gives way to the stored one, so clearing happens before the value is read and
  // not after it.
  ASSERT_EQ(hfp.Read(), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(hfp.m_szAvName), u"Stereo");
}

TEST(VideoService, SaveReconnectStateWritesOnlyItsTwoValuesIntoTheExistingEntry) {
  zel::registry::ScopedTestRegistry reg;
  CBTVDPServiceCfg unnamed;
  unnamed.m_dwVdpReconnect = 1;
  // Without a key name there is no entry to update. The call reports success and creates nothing,
  // not even the services key.
  EXPECT_EQ(unnamed.SaveReconnectState(), ERROR_SUCCESS);
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kServices));

  CBTVDPServiceCfg gone(u"0009");
  // The key name is set here but the entry is missing. It is reported as not found and not
  // created, so a deleted service does not come back as an entry with just these two values.
  EXPECT_EQ(gone.SaveReconnectState(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kServices + u"\\0009"));

  SeedEntry(kServices, u"0001", 0x1304);
  CBTVDPServiceCfg vdp;
  ASSERT_EQ(vdp.Read(), ERROR_SUCCESS);
  vdp.m_dwVdpReconnect = 1;
  const BYTE source[6] = {0x00, 0x1a, 0x7d, 0xda, 0x71, 0x13};
  std::memcpy(vdp.m_abLastVdpSource, source, 6);
  // A changed field outside the pair; if SaveReconnectState wrote it too, the count of values
  // below would be 4.
  CopyWideField(vdp.m_szUserSinkApp, u"not written");
  ASSERT_EQ(vdp.SaveReconnectState(), ERROR_SUCCESS);
  const std::u16string entry = kServices + u"\\0001";
  EXPECT_EQ(ValueCount(HKEY_CURRENT_USER, entry), 3u);  // UUID and the two
  EXPECT_EQ(GetValue(HKEY_CURRENT_USER, entry, u"VdpReconnect")->data, (std::vector<BYTE>{1, 0, 0, 0}));
  EXPECT_EQ(GetValue(HKEY_CURRENT_USER, entry, u"LastVdpSource")->data, std::vector<BYTE>(source, source + 6));
}

TEST(LanAccessService, DescriptionIsReadWithABufferOneCharacterShort) {
  zel::registry::ScopedTestRegistry reg;
  SeedEntry(kServices, u"0001", 0x1102);
  const std::u16string entry = kServices + u"\\0001";
  // 258 characters and the terminator make 259, which just fits the buffer that Read passes. One
  // character more makes 260 and is refused.
  SetValue(HKEY_CURRENT_USER, entry, u"NetworkAccessDescription", REG_SZ, WideBytes(std::u16string(258, u'd'), true));
  CBTLAPServiceCfg fits;
  ASSERT_EQ(fits.Read(), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(fits.m_szNetworkAccessDescription).size(), 258u);
  SetValue(HKEY_CURRENT_USER, entry, u"NetworkAccessDescription", REG_SZ, WideBytes(std::u16string(259, u'd'), true));
  CBTLAPServiceCfg tooLong;
  ASSERT_EQ(tooLong.Read(), ERROR_SUCCESS);
  // The longer text is skipped, not cut. Read still succeeds, and the field keeps its empty
  // default.
  EXPECT_EQ(tooLong.m_szNetworkAccessDescription[0], u'\0');
}

}  // namespace
