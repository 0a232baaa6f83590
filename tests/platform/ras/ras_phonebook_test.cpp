// The phone book: the two record sizes and the size rules, entries by name without regard to
// case, fields that would reach the modem, the entry list growing once, and credentials.
#include "platform/ras/ras_phonebook.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/base/win_error.h"
#include "platform/text/wide_string.h"

namespace {

// Stores dial entries and credentials in the phone book and reads them back through the RAS calls,
// checking sizes, errors and what a refused call leaves behind. The phone book is shared by the
// whole process, so it is reset before and after each test. ShortEntry builds a valid record of
// the short size, which RasSetEntryPropertiesW takes with that size given twice: in dwSize and as
// an argument. Entries must exist before credentials can be set for them or read.
class PhoneBookTest : public ::testing::Test {
 protected:
  void SetUp() override { zel::ras::ResetPhoneBook(); }
  void TearDown() override { zel::ras::ResetPhoneBook(); }
  static RASENTRYW ShortEntry(const char16_t* device, const char16_t* number = u"*99#") {
    RASENTRYW e{};
    e.dwSize = kRasEntryShortSize;
    e.dwfOptions = 0x05200318;
    lstrcpynW(e.szDeviceType, RASDT_Modem, RAS_MaxDeviceType + 1);
    lstrcpynW(e.szDeviceName, device, RAS_MaxDeviceName + 1);
    lstrcpynW(e.szLocalPhoneNumber, number, RAS_MaxPhoneNumber + 1);
    return e;
  }
};

TEST_F(PhoneBookTest, TheSizeQueryAnswersTheLongerRecord) {
  DWORD size = 0xdeadbeef;
  // A null record only asks for the size, so neither the unknown entry name nor the odd incoming
  // size matters.
  EXPECT_EQ(RasGetEntryPropertiesW(nullptr, u"Missing", nullptr, &size, nullptr, nullptr), ERROR_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, kRasEntryLongSize);
  EXPECT_EQ(RasGetEntryPropertiesW(nullptr, u"Missing", nullptr, nullptr, nullptr, nullptr), ERROR_INVALID_PARAMETER);
}

TEST_F(PhoneBookTest, AShortRecordReadsBackLongWithTheNewerFieldsZero) {
  RASENTRYW e = ShortEntry(u"Modem A");
  e.dwfOptions2 = 0xdeadbeef;  // beyond the short record: not taken
  ASSERT_EQ(RasSetEntryPropertiesW(nullptr, u"Phone", &e, kRasEntryShortSize, nullptr, 0), ERROR_SUCCESS);
  RASENTRYW out;
  // The fill lets a field that was skipped show up as 0x5a5a5a5a; the zeros checked below must
  // therefore have been written.
  std::memset(&out, 0x5a, sizeof out);
  out.dwSize = kRasEntryLongSize;
  DWORD size = sizeof out;
  DWORD deviceInfo = 7;
  // Stored as "Phone" and found as "PHONE". The device info size goes from 7 to 0, as none was
  // stored.
  ASSERT_EQ(RasGetEntryPropertiesW(nullptr, u"PHONE", &out, &size, nullptr, &deviceInfo), ERROR_SUCCESS);
  EXPECT_EQ(size, kRasEntryLongSize);
  EXPECT_EQ(deviceInfo, 0u);
  EXPECT_EQ(out.dwfOptions, 0x05200318u);
  EXPECT_EQ(out.dwfOptions2, 0u);
  EXPECT_EQ(out.dwRedialCount, 0u);
  EXPECT_EQ(std::u16string(out.szDeviceName), u"Modem A");
}

TEST_F(PhoneBookTest, BadRecordsAndNamesLeaveThePhoneBookAsItWas) {
  RASENTRYW good = ShortEntry(u"Modem A");
  ASSERT_EQ(RasSetEntryPropertiesW(nullptr, u"Phone", &good, kRasEntryShortSize, nullptr, 0), ERROR_SUCCESS);
  // The size in the record and the size given are checked apart: 12 is no known record size, and
  // 100 is too small for the short record it comes with. A CR in the number would end the dial
  // command early and send "ATH" as a command of its own. A name may have 256 characters, so 257
  // is one too many.
  struct Case {
    const char* name;
    RASENTRYW entry;
    DWORD given;
    std::u16string entryName;
    DWORD error;
  } cases[] = {
      {"odd size", [] { RASENTRYW e = ShortEntry(u"X"); e.dwSize = 12; return e; }(), 12, u"Phone",
       ERROR_INVALID_SIZE},
      {"size given too small", ShortEntry(u"X"), 100, u"Phone", ERROR_INVALID_SIZE},
      {"CR in the number", ShortEntry(u"X", u"*99#\rATH"), kRasEntryShortSize, u"Phone", ERROR_INVALID_PARAMETER},
      {"LF in the device", ShortEntry(u"X\n"), kRasEntryShortSize, u"Phone", ERROR_INVALID_PARAMETER},
      {"empty name", ShortEntry(u"X"), kRasEntryShortSize, u"", ERROR_INVALID_NAME},
      {"name too long", ShortEntry(u"X"), kRasEntryShortSize, std::u16string(257, u'n'), ERROR_INVALID_NAME},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RasSetEntryPropertiesW(nullptr, c.entryName.c_str(), &c.entry, c.given, nullptr, 0), c.error) << c.name;
    zel::ras::StoredEntry stored;
    // The refused records name device "X", so "Modem A" shows that the stored entry was not
    // touched.
    ASSERT_TRUE(zel::ras::FindEntry(u"Phone", &stored));
    EXPECT_EQ(std::u16string(stored.entry.szDeviceName), u"Modem A") << c.name;
  }
  RASENTRYW out{};
  out.dwSize = kRasEntryLongSize;
  DWORD size = sizeof out;
  EXPECT_EQ(RasGetEntryPropertiesW(nullptr, u"Other", &out, &size, nullptr, nullptr), ERROR_CANNOT_FIND_PHONEBOOK_ENTRY);
  EXPECT_EQ(out.szDeviceName[0], u'\0');
}

TEST_F(PhoneBookTest, ListingGrowsOnceToTheSizeAsked) {
  for (const char16_t* name : {u"One", u"Two", u"Three"}) {
    RASENTRYW e = ShortEntry(u"M");
    ASSERT_EQ(RasSetEntryPropertiesW(nullptr, name, &e, kRasEntryShortSize, nullptr, 0), ERROR_SUCCESS);
  }
  std::vector<RASENTRYNAMEW> names(1);
  names[0].dwSize = sizeof(RASENTRYNAMEW);
  // Room for one record while three are stored: the call fails and raises cb to the size of all
  // three.
  DWORD cb = sizeof(RASENTRYNAMEW);
  DWORD count = 0;
  ASSERT_EQ(RasEnumEntriesW(nullptr, nullptr, names.data(), &cb, &count), ERROR_BUFFER_TOO_SMALL);
  EXPECT_EQ(cb, 3 * sizeof(RASENTRYNAMEW));
  // Resizing keeps dwSize in the first record, the only one where it is set; cb already holds the
  // new size.
  names.resize(3);
  ASSERT_EQ(RasEnumEntriesW(nullptr, nullptr, names.data(), &cb, &count), ERROR_SUCCESS);
  EXPECT_EQ(count, 3u);
  // Entries come in the order they were stored; sorted by name, "Two" would be last.
  EXPECT_EQ(std::u16string(names[2].szEntryName), u"Three");
}

TEST_F(PhoneBookTest, CredentialsAreStoredAndForgottenByField) {
  RASENTRYW e = ShortEntry(u"M");
  ASSERT_EQ(RasSetEntryPropertiesW(nullptr, u"Phone", &e, kRasEntryShortSize, nullptr, 0), ERROR_SUCCESS);
  RASCREDENTIALSW set{};
  set.dwSize = sizeof set;
  set.dwMask = RASCM_UserName | RASCM_Password;
  lstrcpynW(set.szUserName, u"mira", UNLEN + 1);
  lstrcpynW(set.szPassword, u"s3cret", PWLEN + 1);
  ASSERT_EQ(RasSetCredentialsW(nullptr, u"Phone", &set, FALSE), ERROR_SUCCESS);
  RASCREDENTIALSW get{};
  get.dwSize = sizeof get;
  // Asks for the domain as well; its bit comes back cleared because none was stored.
  get.dwMask = RASCM_UserName | RASCM_Password | RASCM_Domain;
  ASSERT_EQ(RasGetCredentialsW(nullptr, u"Phone", &get), ERROR_SUCCESS);
  EXPECT_EQ(get.dwMask, RASCM_UserName | RASCM_Password);
  EXPECT_EQ(std::u16string(get.szPassword), u"s3cret");
  RASDIALPARAMSW params{};
  params.dwSize = sizeof params;
  lstrcpynW(params.szEntryName, u"Phone", RAS_MaxEntryName + 1);
  BOOL password = FALSE;
  // The entry name is the input here; the call fills in the number from the entry and tells
  // whether a password is stored.
  ASSERT_EQ(RasGetEntryDialParamsW(nullptr, &params, &password), ERROR_SUCCESS);
  EXPECT_TRUE(password);
  EXPECT_EQ(std::u16string(params.szPhoneNumber), u"*99#");
  // With TRUE the mask selects what to forget: the password goes, the user name stays, and the
  // text still in set is not stored.
  set.dwMask = RASCM_Password;
  ASSERT_EQ(RasSetCredentialsW(nullptr, u"Phone", &set, TRUE), ERROR_SUCCESS);
  // Set anew because the earlier call overwrote the mask with what it found.
  get.dwMask = RASCM_UserName | RASCM_Password;
  ASSERT_EQ(RasGetCredentialsW(nullptr, u"Phone", &get), ERROR_SUCCESS);
  EXPECT_EQ(get.dwMask, RASCM_UserName);
  // The buffer still held "s3cret" from the first read, so the call has to blank a field it does
  // not return.
  EXPECT_EQ(std::u16string(get.szPassword), u"");
  EXPECT_EQ(RasGetCredentialsW(nullptr, u"Nobody", &get), ERROR_CANNOT_FIND_PHONEBOOK_ENTRY);
  get.dwSize = 12;
  EXPECT_EQ(RasGetCredentialsW(nullptr, u"Phone", &get), ERROR_INVALID_SIZE);
}

}  // namespace
