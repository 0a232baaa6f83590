// What the PIM layer reads of the PIM settings.
#include <gtest/gtest.h>

#include <string>

#include "config/pim_settings.h"
#include "pim/pim_settings_access.h"
#include "tests/pim/pim_test_support.h"

namespace {

// Feeds a registry image to the settings functions and checks which folder, flags and presence
// they report. A store's value names a PIM number, and that number selects the key under Installed
// holding the folder's name and path. Contacts lead to PIM 3, whose current and old folder names
// agree; the calendar leads to PIM 7, whose names differ; notes lead to PIM 9, which has no key.
// These three cases drive the results for unchanged, changed and missing folders.
constexpr const char* kSettings =
    "Windows Registry Editor Version 5.00\n\n"
    "[HKEY_CURRENT_USER\\Software\\Veltrix\\BTConfig\\Pims]\n"
    "\"BusinessCards\"=dword:00000003\n\"CalendarItems\"=dword:00000007\n\"Notes\"=dword:00000009\n"
    "\"SendEmailAttachments\"=dword:00000001\n\"ReceiveEmailAttachments\"=dword:00000002\n\n"
    "[HKEY_CURRENT_USER\\Software\\Veltrix\\BTConfig\\Pims\\Installed\\3]\n"
    "\"Name\"=\"Desk PIM\"\n\"BusinessCards\"=dword:00000001\n"
    "\"ContactFolderName\"=\"Contacts\"\n\"OldContactFolderName\"=\"Contacts\"\n"
    "\"ContactFolderPath\"=\"C:\\\\Users\\\\user\\\\Contacts\"\n\n"
    "[HKEY_CURRENT_USER\\Software\\Veltrix\\BTConfig\\Pims\\Installed\\7]\n"
    "\"Name\"=\"Other PIM\"\n\"CalendarFolderName\"=\"Agenda\"\n\"OldCalendarFolderName\"=\"Calendar\"\n"
    "\"CalendarFolderPath\"=\"D:\\\\Agenda\"\n";

class PimSettingsAccessTest : public pimtest::PimTest {
 protected:
  void SetUp() override {
    PimTest::SetUp();
    // Each test gets its own import, so the old folder name that one test causes to be written
    // back cannot affect another.
    ASSERT_EQ(m_registry.Import(kSettings), ERROR_SUCCESS);
  }
};

TEST_F(PimSettingsAccessTest, FolderOfThePimChosenForTheStore) {
  WCHAR folder[64];
  // Starts as true to prove that the call itself writes false.
  bool changed = true;
  EXPECT_EQ(osif_GetCfgFolder(OSIF_STORE_PHONEBOOK, folder, 64, &changed), OSIF_SUCCESS);
  EXPECT_EQ(std::u16string(folder), u"C:\\Users\\user\\Contacts");
  EXPECT_FALSE(changed);
  EXPECT_EQ(osif_GetCfgFolder(OSIF_STORE_PHONEBOOK, folder, 8, nullptr), OSIF_SUCCESS);
  // The size includes the terminator: 8 leaves room for the seven characters of "C:\User". A
  // shortened path still counts as success, and the changed flag may be null.
  EXPECT_EQ(std::u16string(folder), u"C:\\User");
}

TEST_F(PimSettingsAccessTest, ChangedFolderNameIsReportedOnceAndRemembered) {
  WCHAR folder[64];
  bool changed = false;
  EXPECT_EQ(osif_GetCfgFolder(OSIF_STORE_CALENDAR, folder, 64, &changed), OSIF_SUCCESS);
  EXPECT_EQ(std::u16string(folder), u"D:\\Agenda");
  EXPECT_TRUE(changed);
  // A separate object reads PIM 7 back from the registry, which shows that the new name was stored
  // and not just reported. The next call then compares Agenda with Agenda and reports no change.
  CBTInstalledPimCfg stored(u"7");
  ASSERT_EQ(stored.Read(), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(stored.m_szOldCalendarFolderName), u"Agenda");
  EXPECT_EQ(osif_GetCfgFolder(OSIF_STORE_CALENDAR, folder, 64, &changed), OSIF_SUCCESS);
  EXPECT_FALSE(changed);
}

TEST_F(PimSettingsAccessTest, MissingPimAndOtherStores) {
  WCHAR folder[64] = u"junk";
  EXPECT_EQ(osif_GetCfgFolder(OSIF_STORE_NOTES, folder, 64, nullptr), OSIF_ERROR_FAILURE);  // PIM 9 not installed
  // The buffer starts with text, so an empty result shows that a failed lookup clears it.
  EXPECT_EQ(std::u16string(folder), u"");
  EXPECT_EQ(osif_GetCfgFolder(OSIF_STORE_MSG_SENT, folder, 64, nullptr), OSIF_ERROR_INVALID_STORE);
  EXPECT_EQ(osif_GetCfgFolder(-1, folder, 64, nullptr), OSIF_ERROR_INVALID_STORE);
}

TEST_F(PimSettingsAccessTest, AttachmentSwitchesAreOnOnlyWhenOne) {
  bool send = false;
  bool receive = true;
  // Both flags start opposite to the expected result. The stored values are 1 and 2, and 2 counts
  // as off although it is not zero.
  GetAttachmentFlags(&send, &receive);
  EXPECT_TRUE(send);
  EXPECT_FALSE(receive);
}

TEST_F(PimSettingsAccessTest, PimPresenceIsAKeyUnderTheMachineHive) {
  ASSERT_EQ(m_registry.Import("Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\Software\\Clients\\Contacts]\n"),
            ERROR_SUCCESS);
  // The imported key has no values; its existence alone is enough.
  EXPECT_TRUE(IsPimPresent(u"Software\\Clients\\Contacts"));
  EXPECT_FALSE(IsPimPresent(u"Software\\Clients\\Missing"));
  EXPECT_FALSE(IsPimPresent(nullptr));
}

}  // namespace
