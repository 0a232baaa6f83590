// The provider database reader over the fixture table: the number-list rule, accounts in
// document order, CDMA, the last dialled account, and documents that yield nothing.
#include <gtest/gtest.h>

#include "dialup/dialer.h"
#include "dialup/provider_number_list.h"
#include "dialup/provider_settings.h"
#include "dialup/providers_ini.h"
#include "platform/registry/registry.h"
#include "tests/dialup/dialup_test_support.h"

namespace {

using dialuptest::DialupTest;
using Account = sProvider::sAccount;

// Each run of digits is one number and is compared whole: 2040 does not match the start of 20404,
// and "2 3" is not read as 23. A number too large for an int matches nothing, not even -1, but the
// search goes on to the 5 after it. An empty list does not contain 0.
TEST(ProviderNumberList, NumbersSeparatedByBlanksCommasOrAnythingElse) {
  struct Case {
    const char* list;
    int id;
    bool found;
  } cases[] = {
      {"20404, 20416", 20416, true},  {"20404, 20416", 2040, false}, {"20404,20416", 20404, true},
      {"1, 2 3", 3, true},            {"1, 2 3", 23, false},         {"  ", 0, false},
      {"", 0, false},                 {"20404;20416", 20416, true},  {";", 1, false},
      {"abc 7", 7, true},             {"99999999999999 5", 5, true}, {"99999999999999", -1, false},
      {"20404\t20416", 20416, true},
  };
  for (const Case& c : cases) EXPECT_EQ(findNumNetInList(c.list, c.id), c.found) << '"' << c.list << "\" " << c.id;
  // The wide form takes the number as text too, and an id with a stray letter matches nothing
  // instead of being read as 2041.
  EXPECT_TRUE(findNumNetInList(u"20404, 20416", u"20416"));
  EXPECT_FALSE(findNumNetInList(u"20404, 20416", u"2041x"));
}

class ProviderSettingsTest : public DialupTest {
 protected:
  // Uses a new reader for each call, so a test can replace providers.bin between two calls. It
  // also checks a rule for every lookup: FindAPN returns true exactly when the provider has at
  // least one account.
  sProvider Find(int id, bool* found = nullptr) {
    cProviderSettingsXML settings;
    EXPECT_TRUE(settings.Initialize());
    sProvider provider;
    const bool any = settings.FindAPN(id, &provider);
    if (found) *found = any;
    EXPECT_EQ(any, provider.GetSize() > 0);
    return provider;
  }
};

TEST_F(ProviderSettingsTest, InitializeFindsTheInstalledFileOrAGivenOne) {
  cProviderSettingsXML settings;
  // Fails because the file is not there yet, but the path it looked for is kept and can be shown
  // to the user.
  EXPECT_FALSE(settings.Initialize());
  EXPECT_EQ(settings.Path(), "C:\\Program Files\\Veltrix\\providers.bin");
  InstallProviders("<providers/>");
  EXPECT_TRUE(settings.Initialize());
  EXPECT_TRUE(settings.Initialize("C:\\Program Files\\Veltrix\\providers.bin"));
  // 300 characters are more than MAX_PATH (260) allows; such a path has to give false.
  EXPECT_FALSE(settings.Initialize(std::string(300, 'a').c_str()));
}

TEST_F(ProviderSettingsTest, EveryMatchingProviderEntryInDocumentOrder) {
  InstallProviders(Fixture("providers.xml"));
  const sProvider vodafone = Find(20416);
  EXPECT_EQ(vodafone.id, 20416);
  EXPECT_FALSE(vodafone.IsCDMA());
  // The accounts are compared as a vector, so their order counts as well as their contents. A
  // missing user name or password becomes an empty string.
  EXPECT_EQ(vodafone.accounts,
            (std::vector<Account>{{"internet.example", "web", "web"}, {"second.example", "", ""}}));
  EXPECT_EQ(Find(20404).accounts, (std::vector<Account>{{"internet.example", "web", "web"}}));
  EXPECT_EQ(Find(310410).accounts, (std::vector<Account>{{"broadband", "", ""}}));
  // Starts as true so that the false below must have come from the lookup.
  bool found = true;
  EXPECT_TRUE(Find(2040, &found).accounts.empty());
  EXPECT_FALSE(found);
}

TEST_F(ProviderSettingsTest, LowerCaseCdmaMarksTheOperatorAndStopsFurtherAccounts) {
  InstallProviders(Fixture("providers.xml"));
  const sProvider cdma = Find(45001);
  EXPECT_TRUE(cdma.IsCDMA());
  // The "cdma" account itself stays in the list, as its last one.
  EXPECT_EQ(cdma.accounts, (std::vector<Account>{{"cdma", "", ""}}));
}

TEST_F(ProviderSettingsTest, DocumentsThatYieldNoAccount) {
  const char* texts[] = {
      "<provider ID=\"1\" APN=\"top.level\"/>",                   // no "providers" table
      "<providers><provider ID=\"1\" APN=\"a\"></providers>",     // not well-formed
      "<!DOCTYPE providers [<!ENTITY e SYSTEM \"file:///etc/hostname\">]>"
      "<providers><provider ID=\"1\" APN=\"&e;\"/></providers>",  // a document type: refused
      "<providers><group><provider ID=\"1\" APN=\"nested\"/></group></providers>",
  };
  // Each text is enciphered correctly, so the empty result comes from the document and not from
  // the cipher. The nested entry shows that a provider counts only directly below the providers
  // table.
  for (const char* text : texts) {
    InstallProviders(text);
    bool found = true;
    EXPECT_TRUE(Find(1, &found).accounts.empty()) << text;
    EXPECT_FALSE(found);
  }
  InstallProviders("<providers><provider ID=\"1\" APN=\"a\"/></providers>");
  std::string cipher = ReadFile("C:\\Program Files\\Veltrix\\providers.bin");
  // Damages the last cipher block. Find still expects Initialize to succeed, here and for the
  // empty file below: it does not depend on the contents, and the failure shows up in FindAPN as
  // no account.
  cipher[cipher.size() - 1] ^= 0x20;
  WriteFile("C:\\Program Files\\Veltrix\\providers.bin", cipher);
  EXPECT_TRUE(Find(1).accounts.empty());
  WriteFile("C:\\Program Files\\Veltrix\\providers.bin", "");
  EXPECT_TRUE(Find(1).accounts.empty());
}

TEST_F(ProviderSettingsTest, LastDialedAccountIsRememberedByApnInAnyCase) {
  sProvider provider;
  ASSERT_TRUE(provider.Add("internet.example", "web", "web"));
  // Null for the user name and password is allowed, but an account without an APN is refused. The
  // two refused calls below add nothing, so the indexes stay 0 and 1.
  ASSERT_TRUE(provider.Add("second.example", nullptr, nullptr));
  EXPECT_FALSE(provider.Add("", "x", "y"));
  EXPECT_FALSE(provider.Add(nullptr, "x", "y"));
  EXPECT_EQ(provider.loadLastDialedIndex(), -1);  // no key yet
  // Index 1 is used because 0 could also come from a default.
  provider.saveLastDialedIndex(1);
  EXPECT_EQ(provider.loadLastDialedIndex(), 1);
  // What is stored is the APN's name, not its index. Replacing it with another spelling still
  // leads back to index 1, so the search ignores letter case.
  ASSERT_EQ(m_registry.Import("Windows Registry Editor Version 5.00\n"
                              "[HKEY_CURRENT_USER\\Software\\Veltrix\\PhoneIf]\n"
                              "\"LastDialedNameAPN\"=\"SECOND.Example\"\n"),
            ERROR_SUCCESS);
  EXPECT_EQ(provider.loadLastDialedIndex(), 1);
  provider.saveLastDialedIndex(-1);
  HKEY key = nullptr;
  // Saving -1 deletes the value but leaves the key: it must still open, and the query must then
  // report the value as missing.
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kPhoneIfKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueExA(key, kLastDialedNameAPN, nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
  EXPECT_EQ(provider.loadLastDialedIndex(), -1);
}

TEST_F(ProviderSettingsTest, IniTableFindsTheFirstSectionListingTheNumber) {
  WriteFile("C:\\Program Files\\Veltrix\\providers.ini",
            "[Vodafone NL]\nHomeNetworkNumber=20404, 20416\nAPN=live.vodafone.com\n"
            "[Other]\nHomeNetworkNumber=20416\nAPN=other\n");
  cProvidersSetting ini;
  EXPECT_TRUE(ini.Initialize());
  // Both sections list 20416 and the first one in the file wins. The second number in its list
  // matches as well as the first would.
  ASSERT_TRUE(ini.FindProvider(20416));
  EXPECT_EQ(ini.Section(), "Vodafone NL");
  EXPECT_EQ(ini.getProperty(cProvidersSetting::APN), "live.vodafone.com");
  EXPECT_EQ(ini.getProperty(2), "");
  // A failed search also drops the section found before, so the APN is empty afterwards and not
  // that of the previous provider.
  EXPECT_FALSE(ini.FindProvider(2040));
  EXPECT_EQ(ini.getProperty(cProvidersSetting::APN), "");
}

TEST_F(ProviderSettingsTest, DialerReadsTheIniSectionNamedByTheNumber) {
  // The section is looked up by the number as its name, without a HomeNetworkNumber list.
  // "[Other]" comes first to show that the first section is not taken by default.
  WriteFile("C:\\Program Files\\Veltrix\\providers.ini", "[Other]\nAPN=other\n[20416]\nAPN=by.number.example\n");
  CDialer dialer;
  // Filled beforehand so that an untouched buffer would show. The second call likewise has to
  // clear the APN that the first one left.
  char apn[MAX_PATH] = "poison";
  EXPECT_STREQ(dialer.GetAPN(20416, apn), "by.number.example");
  EXPECT_STREQ(dialer.GetAPN(20404, apn), "");
}

}  // namespace
