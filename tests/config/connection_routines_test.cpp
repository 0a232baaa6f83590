// Connection entries as a set: unique and safe names, creation from the application
// templates, look-up, deletion, device refresh, and renaming that keeps every value or
// changes nothing.
#include "config/connection_routines.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "appsvc_test_support.h"
#include "config/app_leaves.h"
#include "config/connection_settings.h"
#include "config/settings_helpers.h"
#include "config_test_support.h"
#include "platform/registry/registry_setup.h"
#include "platform/registry/test_registry.h"

using namespace appsvc_test;
using namespace config_test;

namespace {

// Drives the connection routines against a scoped test registry and then checks the result both
// through the routines and by looking at the raw keys. Name tests call MakeUniqueConnectionName
// directly, while the ConnectionSet tests create entries first and then find, refresh, delete or
// rename them. Several tests compare the full list of subkeys, so an entry left over from another
// test would break them. Template tests seed the applications key before creating a connection,
// since the values are picked up at creation.
const std::u16string kConnections = kConnectionsKeyPath;
const std::u16string kApps = kApplicationsKeyPath;
const BYTE kPhone[6] = {0x00, 0x1a, 0x7d, 0xda, 0x71, 0x13};
const BYTE kHeadset[6] = {0x00, 0x02, 0x5b, 0x00, 0xa5, 0xa5};
const BYTE kClass[3] = {0x0c, 0x02, 0x5a};

std::u16string Entry(const std::u16string& name) { return kConnections + u"\\" + name; }

// Turns a refusal into the text "(failed)", so that a comparison with an expected name fails
// readably instead of reading the buffer.
std::u16string UniqueFor(const char16_t* device, const char16_t* service) {
  WCHAR szOut[260];
  if (!MakeUniqueConnectionName(device, service, szOut, 260)) return u"(failed)";
  return szOut;
}

// The plain name is tried first, then (1), (2) and so on. Here the plain name and (1) are both
// taken, the latter in capitals, so the answer is (2). Asking for a name reserves nothing: it
// stays free until a key is created.
TEST(UniqueConnectionName, TakesTheFirstFreeNumberIgnoringCase) {
  zel::registry::ScopedTestRegistry reg;
  EXPECT_EQ(UniqueFor(u"Phone", u"Dial-up"), u"Phone Dial-up");
  CreateKey(HKEY_CURRENT_USER, Entry(u"Phone Dial-up"));
  CreateKey(HKEY_CURRENT_USER, Entry(u"PHONE DIAL-UP(1)"));
  EXPECT_EQ(UniqueFor(u"Phone", u"Dial-up"), u"Phone Dial-up(2)");
  EXPECT_FALSE(IsConnectionNameFree(u"phone dial-up"));
  EXPECT_TRUE(IsConnectionNameFree(u"Phone Dial-up(2)"));
}

// The device part is cut to 63 characters and the service part to 32; with the space between them
// that makes 63 + 1 + 32 = 96. The last two checks pin the edge: 63 characters pass whole, and the
// 64th is dropped.
TEST(UniqueConnectionName, CutsALongDeviceNameAndKeepsWithinNinetySixCharacters) {
  zel::registry::ScopedTestRegistry reg;
  const std::u16string device(70, u'd');
  const std::u16string service(50, u's');
  const std::u16string name = UniqueFor(device.c_str(), service.c_str());
  EXPECT_EQ(name, std::u16string(63, u'd') + u" " + std::u16string(32, u's'));
  EXPECT_EQ(name.size(), 96u);
  EXPECT_EQ(UniqueFor(std::u16string(63, u'd').c_str(), u"x"), std::u16string(63, u'd') + u" x");
  EXPECT_EQ(UniqueFor(std::u16string(64, u'd').c_str(), u"x"), std::u16string(63, u'd') + u" x");
}

TEST(UniqueConnectionName, MakesDeviceTextSafeAsAKeyName) {
  zel::registry::ScopedTestRegistry reg;
  // The backslash would split the name into nested keys. It, the slash, the quote and the control
  // character each become one underscore, so the length does not change.
  EXPECT_EQ(UniqueFor(u"a\\b/c\"d\x01", u"Serial"), u"a_b_c_d_ Serial");
  WCHAR szOut[260];
  // The overload for narrow text decodes UTF-8: the bytes c3 a9 become one character, U+00E9, and
  // the backslash is replaced here too.
  ASSERT_TRUE(MakeUniqueConnectionName("T\xc3\xa9l\xc3\xa9phone\\1", u"Push", szOut, 260));
  EXPECT_EQ(std::u16string(szOut), u"T\u00e9l\u00e9phone_1 Push");
  // A cut never leaves half of a surrogate pair.
  std::u16string pairs;
  // Each of these characters takes two UTF-16 units, so 63 units would end in the middle of the
  // 32nd pair. The cut steps back to 62 units, which is 31 whole pairs.
  for (int i = 0; i < 40; ++i) pairs += u"\U0001F4F1";
  const std::u16string name = UniqueFor(pairs.c_str(), u"x");
  EXPECT_EQ(name, pairs.substr(0, 62) + u" x");
}

TEST(UniqueConnectionName, FailsWithAnEmptyOutputWhenItDoesNotFit) {
  zel::registry::ScopedTestRegistry reg;
  // The buffer starts with old text so that the test can tell a cleared output from an untouched
  // one. "Phone Dial-up" needs 13 characters and a NUL, and only 8 fit.
  WCHAR szOut[8] = u"stale";
  EXPECT_FALSE(MakeUniqueConnectionName(u"Phone", u"Dial-up", szOut, 8));
  EXPECT_EQ(szOut[0], u'\0');
}

// The key has no values at all, so being taken depends on the key's existence and not on whether
// an entry can be loaded from it. A null name is also reported as not free.
TEST(ConnectionNames, AnyExistingKeyIsTakenEvenWhenItCannotBeRead) {
  zel::registry::ScopedTestRegistry reg;
  CreateKey(HKEY_CURRENT_USER, Entry(u"Bare"));
  EXPECT_FALSE(IsConnectionNameFree(u"BARE"));
  EXPECT_FALSE(IsConnectionNameFree(nullptr));
}

class ConnectionSet : public ::testing::Test {
 protected:
  // Each entry gets the class kClass and the device name "Phone", even when another address is
  // passed. The refresh test relies on this when it checks the headset entry.
  DWORD Create(const char16_t* name, const char16_t* service, DWORD uuid, const BYTE* address = kPhone,
               DWORD defaultConnection = 1, DWORD oppType = 0) {
    return CreateConnection(name, service, uuid, address, kClass, "Phone", defaultConnection, oppType);
  }
  // As a fixture member it is in place before the test body runs and is removed after it, so the
  // tests below need no registry of their own.
  zel::registry::ScopedTestRegistry reg;
};

TEST_F(ConnectionSet, CreatingAnObjectPushConnectionStoresItsType) {
  ASSERT_EQ(Create(u"Phone Push", u"Object Push", 0x1105, kPhone, 1, 3), ERROR_SUCCESS);
  EXPECT_EQ(GetValue(HKEY_CURRENT_USER, Entry(u"Phone Push"), u"OPPType")->data, (std::vector<BYTE>{3, 0, 0, 0}));
  WCHAR szName[260];
  EXPECT_TRUE(FindConnection(kPhone, u"Object Push", 0x1105, 3, szName, 260));
  EXPECT_EQ(std::u16string(szName), u"Phone Push");
  // One argument is changed at a time to show that type, address and service name must each match.
  // The service name is compared with case, unlike connection names.
  EXPECT_FALSE(FindConnection(kPhone, u"Object Push", 0x1105, 2));
  EXPECT_FALSE(FindConnection(kHeadset, u"Object Push", 0x1105, 3));
  EXPECT_FALSE(FindConnection(kPhone, u"object push", 0x1105, 3));
  // The entry exists, but its name needs 11 characters with the NUL. A buffer that is too small
  // makes the whole search answer false.
  WCHAR szSmall[4];
  EXPECT_FALSE(FindConnection(kPhone, u"Object Push", 0x1105, 3, szSmall, 4));
}

// Both templates have the UUID 0x1101, so the UUID alone cannot decide. "Printer Port" matches the
// second by name and takes port 8 with its authorization. "Unlisted" matches neither name and
// falls back to the first template, port 3, yet keeps the service name it was created with.
TEST_F(ConnectionSet, SerialPortTemplateIsChosenByServiceName) {
  SeedEntry(kApps, u"0001", 0x1101, u"GPS");
  SetDword(HKEY_CURRENT_USER, kApps + u"\\0001", u"ComPortNumber", 3);
  SeedEntry(kApps, u"0002", 0x1101, u"Printer Port");
  SetDword(HKEY_CURRENT_USER, kApps + u"\\0002", u"ComPortNumber", 8);
  SetDword(HKEY_CURRENT_USER, kApps + u"\\0002", u"Authorization", 1);
  ASSERT_EQ(Create(u"Phone printer", u"Printer Port", 0x1101), ERROR_SUCCESS);
  CBTConnectionInfoCfg entry(u"Phone printer");
  ASSERT_EQ(entry.Read(), ERROR_SUCCESS);
  const auto* spp = dynamic_cast<const CBTSPPAppCfg*>(entry.AppCfg());
  ASSERT_NE(spp, nullptr);
  EXPECT_EQ(spp->m_dwComPortNumber, 8u);
  EXPECT_EQ(spp->m_dwAuthorization, 1u);
  EXPECT_EQ(std::u16string(spp->m_szName), u"Printer Port");
  ASSERT_EQ(Create(u"Phone other", u"Unlisted", 0x1101), ERROR_SUCCESS);
  CBTConnectionInfoCfg other(u"Phone other");
  ASSERT_EQ(other.Read(), ERROR_SUCCESS);
  EXPECT_EQ(static_cast<const CBTSPPAppCfg*>(other.AppCfg())->m_dwComPortNumber, 3u);  // the first by UUID
  EXPECT_EQ(std::u16string(other.AppCfg()->m_szName), u"Unlisted");
}

// The only template is stored under 0x1102, but the connection asks for 0x1117. Its RAS connection
// name is taken over, while the UUID and the GUID text must stay those of the requested service;
// otherwise the entry would turn into a plain LAN access one.
TEST_F(ConnectionSet, LanAccessVariantKeepsItsOwnUuidOverTheSharedTemplate) {
  SeedEntry(kApps, u"0001", 0x1102, u"LAN");
  SetValue(HKEY_CURRENT_USER, kApps + u"\\0001", u"RasConnection", REG_SZ, WideBytes(u"Office", true));
  ASSERT_EQ(Create(u"Phone PAN", u"Group Network", 0x1117), ERROR_SUCCESS);
  CBTConnectionInfoCfg entry(u"Phone PAN");
  ASSERT_EQ(entry.Read(), ERROR_SUCCESS);
  const auto* lap = dynamic_cast<const CBTLAPAppCfg*>(entry.AppCfg());
  ASSERT_NE(lap, nullptr);
  EXPECT_EQ(lap->m_dwUUID, 0x1117u);
  EXPECT_EQ(std::u16string(lap->m_szGUID), u"{00001117-0000-1000-8000-00805F9B34FB}");
  EXPECT_EQ(std::u16string(lap->m_szRasConnection), u"Office");
}

TEST_F(ConnectionSet, WithoutATemplateTheEntryKeepsItsServiceClass) {
  // The default flag is passed as 1 on purpose, so that the 0 read back below proves it was
  // dropped at creation.
  ASSERT_EQ(Create(u"Phone files", u"File Transfer", 0x1106, kPhone, 1), ERROR_SUCCESS);
  CBTConnectionInfoCfg entry(u"Phone files");
  ASSERT_EQ(entry.Read(), ERROR_SUCCESS);
  EXPECT_EQ(entry.AppCfg()->m_dwUUID, 0x1106u);
  EXPECT_EQ(entry.m_dwDefaultConnection, 0u);  // never the default for file transfer
  EXPECT_TRUE(FindConnection(kPhone, u"File Transfer", 0x1106, 0));
}

// "MINE" collides with "Mine" and gets the generated name "Phone Dial-up"; the null name then
// finds that one taken and gets "(1)". The unsafe name is kept in cleaned form, a_b, rather than
// being generated anew. The list is expected in an order that ignores case, which puts a_b before
// Mine.
TEST_F(ConnectionSet, TakenOrUnsafeNamesAreReplaced) {
  ASSERT_EQ(Create(u"Mine", u"Dial-up", 0x1103), ERROR_SUCCESS);
  ASSERT_EQ(Create(u"MINE", u"Dial-up", 0x1103), ERROR_SUCCESS);
  ASSERT_EQ(Create(nullptr, u"Dial-up", 0x1103), ERROR_SUCCESS);
  ASSERT_EQ(Create(u"a\\b", u"Dial-up", 0x1103), ERROR_SUCCESS);
  EXPECT_EQ(SubkeyNames(HKEY_CURRENT_USER, kConnections),
            (std::vector<std::u16string>{u"a_b", u"Mine", u"Phone Dial-up", u"Phone Dial-up(1)"}));
}

// An entry with a subkey is refused rather than emptied, so the key must still be there
// afterwards. Deleting the same name a second time also answers false, because nothing is left to
// find.
TEST_F(ConnectionSet, DeleteFindsTheEntryIgnoringCaseAndLeavesOneWithSubkeys) {
  ASSERT_EQ(Create(u"Phone COM", u"Serial Port", 0x1101), ERROR_SUCCESS);
  ASSERT_EQ(Create(u"Phone Nested", u"Serial Port", 0x1101), ERROR_SUCCESS);
  CreateKey(HKEY_CURRENT_USER, Entry(u"Phone Nested") + u"\\child");
  EXPECT_TRUE(DeleteConnection(u"PHONE com"));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, Entry(u"Phone COM")));
  EXPECT_FALSE(DeleteConnection(u"Phone COM"));
  EXPECT_FALSE(DeleteConnection(u"Phone Nested"));
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, Entry(u"Phone Nested")));
}

TEST_F(ConnectionSet, DeviceRefreshTouchesOnlyThatDevicesEntries) {
  ASSERT_EQ(Create(u"Phone COM", u"Serial Port", 0x1101, kPhone), ERROR_SUCCESS);
  ASSERT_EQ(Create(u"Headset HS", u"Headset", 0x1108, kHeadset), ERROR_SUCCESS);
  const BYTE newClass[3] = {0x04, 0x04, 0x20};
  // Only the address selects the entries. Both were created with the device name "Phone", so the
  // headset entry keeping that name and its class shows that it was passed over.
  EXPECT_TRUE(UpdateConnectionsDeviceInfo(kPhone, newClass, "New phone name"));
  CBTConnectionInfoCfg phone(u"Phone COM"), headset(u"Headset HS");
  ASSERT_EQ(phone.Read(), ERROR_SUCCESS);
  ASSERT_EQ(headset.Read(), ERROR_SUCCESS);
  EXPECT_STREQ(phone.m_szBDName, "New phone name");
  EXPECT_EQ(Hex(phone.m_abBDDevClass, 3), "040420");
  EXPECT_STREQ(headset.m_szBDName, "Phone");
  EXPECT_EQ(Hex(headset.m_abBDDevClass, 3), "0c025a");
}

// What a rename must carry over: the entry's own values, one far past the usual copy
// buffers, and a subkey with a value of its own.
void AddLongValuesAndASubkey(const std::u16string& name) {
  // 1039 characters and the NUL make 2080 bytes, and the blob below has 5000; a copy through a
  // fixed buffer would lose or shorten them.
  SetValue(HKEY_CURRENT_USER, Entry(name), u"Description", REG_SZ, WideBytes(std::u16string(1039, u'L'), true));
  SetValue(HKEY_CURRENT_USER, Entry(name), u"Blob", REG_BINARY, std::vector<BYTE>(5000, 0x5A));
  // SetDword creates the missing subkey on the way, so no separate CreateKey is needed.
  SetDword(HKEY_CURRENT_USER, Entry(name) + u"\\Extra", u"Depth", 1);
}

TEST_F(ConnectionSet, RenameKeepsEveryValueAndSubkeyAndRemovesTheOldEntry) {
  ASSERT_EQ(Create(u"Phone COM", u"Serial Port", 0x1101), ERROR_SUCCESS);
  AddLongValuesAndASubkey(u"Phone COM");
  // Count and description are taken before the rename, since the old key is gone afterwards and
  // could no longer be compared.
  const DWORD valueCount = ValueCount(HKEY_CURRENT_USER, Entry(u"Phone COM"));
  const auto description = GetValue(HKEY_CURRENT_USER, Entry(u"Phone COM"), u"Description");
  // The old name is given in another case and must still find the entry.
  EXPECT_TRUE(RenameConnection(u"phone com", u"Car kit"));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, Entry(u"Phone COM")));
  EXPECT_EQ(ValueCount(HKEY_CURRENT_USER, Entry(u"Car kit")), valueCount);
  EXPECT_EQ(GetValue(HKEY_CURRENT_USER, Entry(u"Car kit"), u"Description")->data, description->data);
  EXPECT_EQ(GetValue(HKEY_CURRENT_USER, Entry(u"Car kit"), u"Blob")->data, std::vector<BYTE>(5000, 0x5A));
  EXPECT_TRUE(GetValue(HKEY_CURRENT_USER, Entry(u"Car kit") + u"\\Extra", u"Depth").has_value());
  // Loading the entry again shows that the copy is usable and that its service name did not change
  // with the key name.
  CBTConnectionInfoCfg renamed(u"Car kit");
  ASSERT_EQ(renamed.Read(), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(renamed.AppCfg()->m_szName), u"Serial Port");
}

// One rename that must be turned down; the label becomes part of the test's name.
struct RefusedRename {
  const char* label;
  const char16_t* oldName;
  std::u16string newName;
};

// Adds only the parameter interface, because ConnectionSet already derives from Test;
// TestWithParam would bring in Test a second time.
class RenameRefused : public ConnectionSet, public ::testing::WithParamInterface<RefusedRename> {};

// The headset entry is the target of the name collision. Its value count is compared as well as
// the key list, because a rename that merged into it would leave the list of names looking right.
TEST_P(RenameRefused, ChangesNothing) {
  ASSERT_EQ(Create(u"Phone COM", u"Serial Port", 0x1101), ERROR_SUCCESS);
  ASSERT_EQ(Create(u"Headset HS", u"Headset", 0x1108), ERROR_SUCCESS);
  const auto before = ValueCount(HKEY_CURRENT_USER, Entry(u"Headset HS"));
  EXPECT_FALSE(RenameConnection(GetParam().oldName, GetParam().newName.c_str()));
  EXPECT_EQ(SubkeyNames(HKEY_CURRENT_USER, kConnections), (std::vector<std::u16string>{u"Headset HS", u"Phone COM"}));
  EXPECT_EQ(ValueCount(HKEY_CURRENT_USER, Entry(u"Headset HS")), before);
}

// Names are compared without case, so a change of case alone counts as taken, and so does "headset
// hs". Backslashes and quotes are refused here, whereas CreateConnection replaces them: a rename
// stores the name as given or not at all.
INSTANTIATE_TEST_SUITE_P(Cases, RenameRefused,
                         ::testing::Values(RefusedRename{"SameNameOtherCase", u"Phone COM", u"PHONE com"},
                                           RefusedRename{"MissingOldEntry", u"Gone", u"Fresh"},
                                           RefusedRename{"NewNameTaken", u"Phone COM", u"headset hs"},
                                           RefusedRename{"NewNameNests", u"Phone COM", u"Phone\\COM"},
                                           RefusedRename{"NewNameQuoted", u"Phone COM", u"\"COM\""},
                                           RefusedRename{"EmptyNewName", u"Phone COM", u""}),
                         [](const auto& info) { return TestName(info.param.label); });

// 120 characters are cut to 99 and the rename still succeeds, so the stored name can differ from
// the one passed in.
TEST_F(ConnectionSet, RenameTakesAtMostNinetyNineCharactersOfTheNewName) {
  ASSERT_EQ(Create(u"Phone COM", u"Serial Port", 0x1101), ERROR_SUCCESS);
  EXPECT_TRUE(RenameConnection(u"Phone COM", std::u16string(120, u'n').c_str()));
  EXPECT_EQ(SubkeyNames(HKEY_CURRENT_USER, kConnections), (std::vector<std::u16string>{std::u16string(99, u'n')}));
}

void CopyValuesOnly(HKEY hSource, HKEY hTarget) { CopyKeyValues(hSource, hTarget); }
void CopyNothing(HKEY, HKEY) {}

TEST_F(ConnectionSet, CopyThatFallsShortReportsFailureAndKeepsTheOldEntry) {
  ASSERT_EQ(Create(u"Phone COM", u"Serial Port", 0x1101), ERROR_SUCCESS);
  AddLongValuesAndASubkey(u"Phone COM");
  const DWORD valueCount = ValueCount(HKEY_CURRENT_USER, Entry(u"Phone COM"));
  // Both rounds use the same entry, so the second depends on the first having left it whole. The
  // list must hold the old name alone, which means the half-filled new key has been removed again.
  for (auto copy : {CopyValuesOnly, CopyNothing}) {
    EXPECT_FALSE(zel::config::RenameConnectionWith(u"Phone COM", u"Car kit", copy));
    EXPECT_EQ(SubkeyNames(HKEY_CURRENT_USER, kConnections), (std::vector<std::u16string>{u"Phone COM"}));
    EXPECT_EQ(ValueCount(HKEY_CURRENT_USER, Entry(u"Phone COM")), valueCount);
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, Entry(u"Phone COM") + u"\\Extra"));
  }
}

TEST_F(ConnectionSet, RenameInAReadOnlyHiveFails) {
  ASSERT_EQ(Create(u"Phone COM", u"Serial Port", 0x1101), ERROR_SUCCESS);
  // Set only after the entry is created, since Create writes to the same hive.
  zel::registry::SetHiveReadOnly(HKEY_CURRENT_USER, true);
  EXPECT_FALSE(RenameConnection(u"Phone COM", u"Car kit"));
  zel::registry::SetHiveReadOnly(HKEY_CURRENT_USER, false);
  EXPECT_EQ(SubkeyNames(HKEY_CURRENT_USER, kConnections), (std::vector<std::u16string>{u"Phone COM"}));
}

}  // namespace
