// A connection entry and the application object it owns: which class holds which service,
// the full constructor, reading an entry whose object does not exist yet, write and re-read,
// deep copies, and what the entry's comparison covers.
#include "config/connection_settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

#include "appsvc_test_support.h"
#include "config/app_leaves.h"
#include "config/settings_guid.h"
#include "config_test_support.h"
#include "platform/registry/test_registry.h"

using namespace appsvc_test;
using namespace config_test;

namespace {

// Exercises a connection entry in memory and through the registry. The service UUID decides which
// application class the entry holds: the full constructor takes it from the GUID, and Read takes
// it from the stored value. Save and Read then move the entry's device values and the
// application's values through one key named after the connection. The copy and comparison tests
// need no registry, as they only touch objects.
const std::u16string kConnections = kConnectionsKeyPath;
const BYTE kAddress[6] = {0x00, 0x1a, 0x7d, 0xda, 0x71, 0x13};
const BYTE kClass[3] = {0x0c, 0x02, 0x5a};

// Widens a 16-bit service number to the full GUID that the constructor expects: 0x1103 gives
// {00001103-0000-1000-8000-00805F9B34FB}.
GUID GuidOf(WORD uuid) {
  GUID guid{};
  Uuid16ToGuid(uuid, &guid);
  return guid;
}

struct ClassCase {
  DWORD uuid;
  // A reference, because type_info cannot be copied; the objects that typeid yields last for the
  // whole program.
  const std::type_info& type;
};

// Several numbers share a class: 0x1102 and 0x1115 to 0x1117 give the LAP class, 0x1104 and 0x1107
// the SYNC class. 0x1106 and 0x1108 have no class of their own here and get the base CBTAppCfg,
// not a null pointer.
TEST(ConnectionAppClass, EachServiceGetsItsApplicationClassReadingTheConnectionsKey) {
  const ClassCase cases[] = {
      {0x1101, typeid(CBTSPPAppCfg)},  {0x1102, typeid(CBTLAPAppCfg)},  {0x1115, typeid(CBTLAPAppCfg)},
      {0x1116, typeid(CBTLAPAppCfg)},  {0x1117, typeid(CBTLAPAppCfg)},  {0x1103, typeid(CBTDUNAppCfg)},
      {0x1104, typeid(CBTSYNCAppCfg)}, {0x1107, typeid(CBTSYNCAppCfg)}, {0x1105, typeid(CBTOPPAppCfg)},
      {0x1111, typeid(CBTFAXAppCfg)},  {0x1106, typeid(CBTAppCfg)},     {0x1108, typeid(CBTAppCfg)},
  };
  for (const ClassCase& c : cases) {
    const auto app = CreateAppCfgForUuid(c.uuid);
    ASSERT_NE(app, nullptr);
    // Compares the exact dynamic type. A dynamic_cast to the base class would succeed for the
    // derived ones too and hide a wrong choice.
    EXPECT_TRUE(typeid(*app) == c.type) << std::hex << c.uuid;
    EXPECT_EQ(std::u16string(app->m_szKeyPath), kConnections);
  }
}

CBTConnectionInfoCfg MakeEntry(const char16_t* name, WORD uuid, const char16_t* service) {
  return CBTConnectionInfoCfg(name, service, GuidOf(uuid), kAddress, kClass, "Phone", 1);
}

TEST(ConnectionEntry, FullConstructorFillsTheApplicationAndDeviceValues) {
  const CBTConnectionInfoCfg entry = MakeEntry(u"Phone Dial-up", 0x1103, u"Dial-up Networking");
  ASSERT_NE(entry.AppCfg(), nullptr);
  EXPECT_NE(dynamic_cast<const CBTDUNAppCfg*>(entry.AppCfg()), nullptr);
  EXPECT_EQ(entry.AppCfg()->m_dwUUID, 0x1103u);
  EXPECT_EQ(std::u16string(entry.AppCfg()->m_szName), u"Dial-up Networking");
  EXPECT_EQ(std::u16string(entry.AppCfg()->m_szGUID), u"{00001103-0000-1000-8000-00805F9B34FB}");
  EXPECT_TRUE(entry.AppCfg()->m_guid == GuidOf(0x1103));
  EXPECT_EQ(std::u16string(entry.m_szKeyName), u"Phone Dial-up");
  EXPECT_EQ(Hex(entry.m_abBDAddress, 6), "001a7dda7113");
  EXPECT_EQ(Hex(entry.m_abBDDevClass, 3), "0c025a");
  EXPECT_STREQ(entry.m_szBDName, "Phone");
  EXPECT_EQ(entry.m_dwDefaultConnection, 1u);
  EXPECT_EQ(entry.m_dwFlags, 0u);
  // An entry built without arguments owns no application object, so callers have to check AppCfg()
  // for null.
  const CBTConnectionInfoCfg empty;
  EXPECT_EQ(empty.AppCfg(), nullptr);
  EXPECT_EQ(empty.m_szKeyName[0], u'\0');
}

TEST(ConnectionEntry, WrittenEntryReadsBackIntoTheClassOfItsStoredUuid) {
  zel::registry::ScopedTestRegistry reg;
  CBTConnectionInfoCfg written = MakeEntry(u"Phone Push", 0x1105, u"Object Push");
  // The cast holds because the UUID 0x1105 made the constructor create this class. The value
  // belongs to the derived class, so finding it in the registry shows that Save reached beyond the
  // base values.
  static_cast<CBTOPPAppCfg&>(*written.m_pAppCfg).m_dwOPPType = 2;
  written.m_dwFlags = 5;
  ASSERT_EQ(written.Save(), ERROR_SUCCESS);
  const std::u16string key = kConnections + u"\\Phone Push";
  EXPECT_EQ(GetValue(HKEY_CURRENT_USER, key, u"OPPType")->data, (std::vector<BYTE>{2, 0, 0, 0}));
  // The device name is stored as single bytes with its NUL, six for "Phone", unlike the wide text
  // values.
  EXPECT_EQ(GetValue(HKEY_CURRENT_USER, key, u"BDName")->data, (std::vector<BYTE>{'P', 'h', 'o', 'n', 'e', 0}));

  // Knows nothing but its name. The application object, its class and all values must come from
  // the key.
  CBTConnectionInfoCfg read(u"Phone Push");
  ASSERT_EQ(read.Read(), ERROR_SUCCESS);
  const auto* opp = dynamic_cast<const CBTOPPAppCfg*>(read.AppCfg());
  ASSERT_NE(opp, nullptr);
  EXPECT_EQ(opp->m_dwOPPType, 2u);
  EXPECT_EQ(std::u16string(opp->m_szName), u"Object Push");
  EXPECT_EQ(std::u16string(opp->m_szKeyName), u"Phone Push");
  EXPECT_EQ(read.m_dwFlags, 5u);
  EXPECT_TRUE(read == written);
}

// With only an address stored there is no UUID to choose a class by. Read still succeeds and
// leaves a base object, so AppCfg() is not null after it.
TEST(ConnectionEntry, EntryWithoutUuidReadsIntoAPlainApplicationObject) {
  zel::registry::ScopedTestRegistry reg;
  SetValue(HKEY_CURRENT_USER, kConnections + u"\\Bare", u"BDAddress", REG_BINARY,
           std::vector<BYTE>(kAddress, kAddress + 6));
  CBTConnectionInfoCfg read(u"Bare");
  ASSERT_EQ(read.Read(), ERROR_SUCCESS);
  ASSERT_NE(read.AppCfg(), nullptr);
  EXPECT_TRUE(typeid(*read.AppCfg()) == typeid(CBTAppCfg));
  EXPECT_EQ(Hex(read.m_abBDAddress, 6), "001a7dda7113");
}

TEST(ConnectionEntry, CopiesOwnAnApplicationObjectOfTheSameClassAndValues) {
  CBTConnectionInfoCfg original = MakeEntry(u"Phone COM", 0x1101, u"Serial Port");
  static_cast<CBTSPPAppCfg&>(*original.m_pAppCfg).m_dwComPortNumber = 6;
  CBTConnectionInfoCfg copy(original);
  ASSERT_NE(copy.AppCfg(), original.AppCfg());
  const auto* spp = dynamic_cast<const CBTSPPAppCfg*>(copy.AppCfg());
  ASSERT_NE(spp, nullptr);
  EXPECT_EQ(spp->m_dwComPortNumber, 6u);
  // A change in the copy must not show in the original, which a shared pointer would allow.
  copy.m_pAppCfg->m_dwUUID = 0x9999;
  EXPECT_EQ(original.AppCfg()->m_dwUUID, 0x1101u);

  // Starts with the object push class on purpose. Assignment has to replace the object by a clone
  // of the source's; assigning into the existing one would keep the wrong class and lose the port.
  CBTConnectionInfoCfg assigned = MakeEntry(u"Other", 0x1105, u"Object Push");
  assigned = original;
  EXPECT_NE(assigned.AppCfg(), original.AppCfg());
  const auto* assignedSpp = dynamic_cast<const CBTSPPAppCfg*>(assigned.AppCfg());
  ASSERT_NE(assignedSpp, nullptr);  // the class follows the source, and with it the port
  EXPECT_EQ(assignedSpp->m_dwComPortNumber, 6u);
  EXPECT_EQ(std::u16string(assigned.m_szKeyName), u"Phone COM");
  EXPECT_TRUE(assigned == original);
  CBTConnectionInfoCfg emptied = MakeEntry(u"X", 0x1101, u"Serial Port");
  // Assigning an entry without an application object must drop the old one.
  emptied = CBTConnectionInfoCfg();
  EXPECT_EQ(emptied.AppCfg(), nullptr);
}

// The port belongs to the derived class and is not compared, so two entries that differ only there
// are equal. The security id is part of the common level and does count. An entry with an
// application object is unequal to one without.
TEST(ConnectionEntry, ComparisonCoversTheWholeNameButApplicationsOnlyAtTheirCommonLevel) {
  const CBTConnectionInfoCfg a = MakeEntry(u"Phone COM", 0x1101, u"Serial Port");
  CBTConnectionInfoCfg b(a);
  static_cast<CBTSPPAppCfg&>(*b.m_pAppCfg).m_dwComPortNumber = 9;
  EXPECT_TRUE(a == b);
  // The text still reads "Phone", but the whole array is compared, so leftover bytes behind the
  // NUL make entries differ.
  b.m_szBDName[100] = 'x';  // past the NUL
  EXPECT_TRUE(a != b);
  CBTConnectionInfoCfg c(a);
  c.m_pAppCfg->m_dwSecurityId = 3;
  EXPECT_FALSE(a == c);
  CBTConnectionInfoCfg d(a);
  d.m_pAppCfg.reset();
  EXPECT_FALSE(a == d);
}

// The separator would make the entry a child of a key "Phone". Both directions refuse it, and the
// last check shows that Save did not create that parent first.
TEST(ConnectionEntry, NameWithAKeySeparatorIsRefused) {
  zel::registry::ScopedTestRegistry reg;
  CBTConnectionInfoCfg entry = MakeEntry(u"Phone\\Nested", 0x1101, u"Serial Port");
  EXPECT_EQ(entry.Save(), ERROR_INVALID_NAME);
  EXPECT_EQ(entry.Read(), ERROR_INVALID_NAME);
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kConnections + u"\\Phone"));
}

}  // namespace
