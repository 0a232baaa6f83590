// Installed PIMs (numbered "%d", long folder texts), the PIM options with their level group,
// and deleting the installed list.
#include "config/pim_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/settings_iterators.h"
#include "config/settings_values.h"
#include "config_test_support.h"
#include "platform/registry/test_registry.h"

using namespace config_test;

namespace {

// Saves, lists, reads and deletes PIM settings in the test registry. An installed PIM is one
// subkey of the list below, and its number and key name are derived from each other: the
// constructor parses the name, and Save makes a name from the number when there is none. The
// options object sits on the parent key "Pims", with its own values beside the list. Deleting the
// list therefore has to leave that parent and its values alone.
constexpr char16_t kInstalled[] = u"Software\\Veltrix\\BTConfig\\Pims\\Installed";

TEST(InstalledPim, NumberComesFromTheKeyNameAndNamesAnUnnamedEntry) {
  EXPECT_EQ(CBTInstalledPimCfg().m_dwPimNumber, 0u);
  EXPECT_EQ(CBTInstalledPimCfg(u"3").m_dwPimNumber, 3u);
  // A name that is not a number gives 0, the same as no name at all, so 0 does not tell the two
  // apart.
  EXPECT_EQ(CBTInstalledPimCfg(u"Outlook").m_dwPimNumber, 0u);

  zel::registry::ScopedTestRegistry reg;
  CBTInstalledPimCfg pim;
  // The object was built without a key name, so the number is all Save has to go on: 12 becomes
  // the key "12".
  pim.m_dwPimNumber = 12;
  ASSERT_EQ(pim.Save(), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(pim.m_szKeyName), u"12");
  EXPECT_EQ(SubkeyNames(HKEY_CURRENT_USER, kInstalled), std::vector<std::u16string>{u"12"});
}

TEST(InstalledPim, EveryValueRoundTripsInTheWriteOrderAndFullWidthTextsFit) {
  zel::registry::ScopedTestRegistry reg;
  CBTInstalledPimCfg out(u"2");
  out.m_dwNotes = 1;
  out.m_dwEmailMessages = 0;
  out.m_dwCalendarItems = 1;
  out.m_dwBusinessCards = 1;
  zel::config::CopyWideField(out.m_szName, u"Organizer");
  // The longest text that fits: one character less than the field, which leaves room for the
  // terminator. The name and path fields have separate sizes, so each gets a text of its own
  // length.
  const std::u16string longName(PIM_FOLDER_NAME_CHARS - 1, u'n');
  const std::u16string longPath(PIM_FOLDER_PATH_CHARS - 1, u'p');
  zel::config::CopyWideField(out.m_szContactFolderName, longName.c_str());
  zel::config::CopyWideField(out.m_szEmailFolderName, u"Inbox");
  zel::config::CopyWideField(out.m_szCalendarFolderName, u"Calendar");
  zel::config::CopyWideField(out.m_szNotesFolderName, u"Notes");
  zel::config::CopyWideField(out.m_szOldContactFolderName, u"Old Contacts");
  zel::config::CopyWideField(out.m_szOldEmailFolderName, u"Old Inbox");
  zel::config::CopyWideField(out.m_szOldCalendarFolderName, u"Old Calendar");
  zel::config::CopyWideField(out.m_szOldNotesFolderName, u"Old Notes");
  zel::config::CopyWideField(out.m_szContactFolderPath, longPath.c_str());
  zel::config::CopyWideField(out.m_szEmailFolderPath, u"\\\\Store\\Inbox");
  zel::config::CopyWideField(out.m_szCalendarFolderPath, u"\\\\Store\\Calendar");
  zel::config::CopyWideField(out.m_szNotesFolderPath, u"\\\\Store\\Notes");
  ASSERT_EQ(out.Save(), ERROR_SUCCESS);

  std::vector<std::u16string> order;
  // The writes are filtered out of the recorded calls, so the list below pins both the set of
  // value names and their order. A field added to the class has to be added there too.
  for (const auto& call : reg.Calls())
    if (call.call == zel::registry::RegCall::SetValue) order.push_back(call.value);
  EXPECT_EQ(order, (std::vector<std::u16string>{u"Notes", u"EmailMessages", u"CalendarItems", u"BusinessCards", u"Name",
                                                u"ContactFolderName", u"EmailFolderName", u"CalendarFolderName",
                                                u"NotesFolderName", u"OldContactFolderName", u"OldEmailFolderName",
                                                u"OldCalendarFolderName", u"OldNotesFolderName", u"ContactFolderPath",
                                                u"EmailFolderPath", u"CalendarFolderPath", u"NotesFolderPath"}));

  // The key name comes from the iterator instead of being repeated as a literal, which shows that
  // the entry saved as "2" is found by walking the list and that the walked name is enough to read
  // it.
  CBTInstalledPimCfgIterator it;
  WCHAR name[260];
  ASSERT_TRUE(it.GetNext(name));
  CBTInstalledPimCfg in(name);
  ASSERT_EQ(in.Read(), ERROR_SUCCESS);
  EXPECT_EQ(in.m_dwPimNumber, 2u);
  EXPECT_EQ(in.m_dwNotes, 1u);
  // This is also what a fresh object would probably hold, so the surrounding ones carry more
  // weight in showing that the numbers were read.
  EXPECT_EQ(in.m_dwEmailMessages, 0u);
  EXPECT_EQ(in.m_dwCalendarItems, 1u);
  EXPECT_EQ(in.m_dwBusinessCards, 1u);
  EXPECT_EQ(std::u16string(in.m_szName), u"Organizer");
  EXPECT_EQ(std::u16string(in.m_szContactFolderName), longName);
  EXPECT_EQ(std::u16string(in.m_szEmailFolderName), u"Inbox");
  EXPECT_EQ(std::u16string(in.m_szCalendarFolderName), u"Calendar");
  EXPECT_EQ(std::u16string(in.m_szNotesFolderName), u"Notes");
  EXPECT_EQ(std::u16string(in.m_szOldContactFolderName), u"Old Contacts");
  EXPECT_EQ(std::u16string(in.m_szOldEmailFolderName), u"Old Inbox");
  EXPECT_EQ(std::u16string(in.m_szOldCalendarFolderName), u"Old Calendar");
  EXPECT_EQ(std::u16string(in.m_szOldNotesFolderName), u"Old Notes");
  EXPECT_EQ(std::u16string(in.m_szContactFolderPath), longPath);
  EXPECT_EQ(std::u16string(in.m_szEmailFolderPath), u"\\\\Store\\Inbox");
  EXPECT_EQ(std::u16string(in.m_szCalendarFolderPath), u"\\\\Store\\Calendar");
  EXPECT_EQ(std::u16string(in.m_szNotesFolderPath), u"\\\\Store\\Notes");
}

TEST(InstalledPim, FolderTextLongerThanItsFieldIsNotRead) {
  zel::registry::ScopedTestRegistry reg;
  const std::u16string entry = std::u16string(kInstalled) + u"\\1";
  // PIM_FOLDER_NAME_CHARS characters plus the terminator are one more than the field can hold. It
  // is stored directly because the field of a settings object could not carry it.
  SetValue(HKEY_CURRENT_USER, entry, u"ContactFolderName", REG_SZ,
           WideBytes(std::u16string(PIM_FOLDER_NAME_CHARS, u'n'), true));
  CBTInstalledPimCfg in(u"1");
  zel::config::CopyWideField(in.m_szContactFolderName, u"kept");
  // The oversized text is skipped without an error: Read still succeeds, and the field keeps what
  // it held instead of a cut text.
  ASSERT_EQ(in.Read(), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(in.m_szContactFolderName), u"kept");
}

TEST(PimOptions, DefaultsAndRoundTrip) {
  zel::registry::ScopedTestRegistry reg;
  CBTPimCfg out;
  // The key does not exist yet. Read reports that and leaves the constructor's defaults in place,
  // which the next two checks look at.
  EXPECT_EQ(out.Read(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(out.m_dwPromptWhenChanged, 1u);
  EXPECT_EQ(out.m_dwBusinessCards, 0u);
  // Different numbers for the first four values make a mix-up between two of them visible. The
  // prompt option goes from its default 1 to 0, so reading it back cannot be mistaken for the
  // default.
  out.m_dwBusinessCards = 1;
  out.m_dwCalendarItems = 2;
  out.m_dwNotes = 3;
  out.m_dwEmailMessages = 4;
  out.m_dwSendEmailAttachments = 1;
  out.m_dwReceiveEmailAttachments = 1;
  out.m_dwPromptWhenChanged = 0;
  out.m_dwAlertWhenNewPIM = 1;
  ASSERT_EQ(out.Save(), ERROR_SUCCESS);
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, u"Software\\Veltrix\\BTConfig\\Pims"));
  CBTPimCfg in;
  ASSERT_EQ(in.Read(), ERROR_SUCCESS);
  EXPECT_TRUE(in == out);
  EXPECT_EQ(in.m_dwEmailMessages, 4u);
  EXPECT_EQ(in.m_dwAlertWhenNewPIM, 1u);
  EXPECT_EQ(in.m_dwPromptWhenChanged, 0u);
}

TEST(PimOptions, LevelGroupCoversTheEightValuesNotTheKey) {
  CBTPimCfg a;
  CBTPimCfg b;
  b.SetKeyName(u"Elsewhere");
  EXPECT_TRUE(a == b);
  // The cast selects the comparison of the base class, which does see the key name. The same two
  // objects are thus equal as options and different as entries.
  EXPECT_TRUE(static_cast<const CBTCfg&>(a) != static_cast<const CBTCfg&>(b));
  b.m_dwAlertWhenNewPIM = 1;
  EXPECT_TRUE(a != b);
  EXPECT_TRUE(static_cast<const CBTCfg&>(a) != static_cast<const CBTCfg&>(b));

  // Assignment copies the values but not the key: a takes over the 1 from b and stays on "Pims",
  // while b stays on "Elsewhere". Copying options between objects does not redirect where they are
  // saved.
  a = b;
  EXPECT_EQ(a.m_dwAlertWhenNewPIM, 1u);
  EXPECT_EQ(std::u16string(a.m_szKeyName), u"Pims");
  EXPECT_TRUE(a == b);
}

TEST(DeleteInstalledPims, RemovesTheListWithItsEntriesAndFailsWithoutTheParent) {
  zel::registry::ScopedTestRegistry reg;
  // The registry is still empty, so even the parent key is absent and there is nothing to open.
  EXPECT_FALSE(DeleteInstalledPims());
  // The nested key matters: a plain key deletion is refused while subkeys exist, so the function
  // has to remove whole trees.
  CreateKey(HKEY_CURRENT_USER, std::u16string(kInstalled) + u"\\1\\Sub");
  CreateKey(HKEY_CURRENT_USER, std::u16string(kInstalled) + u"\\2");
  SetDword(HKEY_CURRENT_USER, u"Software\\Veltrix\\BTConfig\\Pims", u"Notes", 1);
  EXPECT_TRUE(DeleteInstalledPims());
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kInstalled));
  // The value of the parent survives, so the deletion starts at the list and not one level higher.
  EXPECT_TRUE(GetValue(HKEY_CURRENT_USER, u"Software\\Veltrix\\BTConfig\\Pims", u"Notes").has_value());
  EXPECT_FALSE(DeleteInstalledPims());  // nothing left to delete
}

}  // namespace
