// The resource library stand-in: every number the system asks for resolves to a text, icon or
// dialog, format strings take the arguments their users pass, icons are well-formed groups,
// and the empty form serves the fallback paths.
#include "package/resource_library/resource_library.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "package/resource_library/icon_image.h"
#include "platform/base/win_error.h"
#include "platform/kernel/handle_table.h"
#include "platform/module/icon.h"
#include "platform/module/module.h"
#include "platform/module/module_registry.h"
#include "platform/module/resource.h"
#include "platform/text/format.h"

namespace zel::package {
namespace {

// Each test starts from an empty module table with the full library registered and opened. SetUp
// must register before it loads, since the load finds the library through that table, and the
// reset in TearDown keeps a registration from leaking into the next test.
class ResourceLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    module::ResetModuleTable();
    RegisterResourceLibrary();
    m_library = LoadLibraryExW(ZEL_RESOURCE_LIBRARY_NAME, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    // A fatal failure here makes gtest skip the test body, so the tests can use the handle without
    // checking it again.
    ASSERT_NE(m_library, nullptr);
  }
  void TearDown() override {
    // This frees whatever handle the member holds at the end, so a test that swaps the library
    // must store its new handle there.
    FreeLibrary(m_library);
    module::ResetModuleTable();
  }
  // LoadStringW returns the number of characters copied without the terminator, and 0 for an
  // unknown number. A missing string and an empty one therefore both come back as u"", and a text
  // of 1100 characters or more would be cut.
  std::u16string String(UINT id) const {
    WCHAR text[1100];
    const int n = LoadStringW(m_library, id, text, 1100);
    return std::u16string(text, n > 0 ? static_cast<size_t>(n) : 0);
  }
  HMODULE m_library = nullptr;
};

// The string numbers the system's code reads, as its own descriptions quote them.
std::vector<UINT> QuotedStringIds() {
  // Numbers may repeat: 11025 stands here and again in the range 11010 to 11027 below, which only
  // repeats a check. Both ends of each range are included.
  std::vector<UINT> ids = {4000,  4001,  5178,  5179,  5180,  5181,  9004,  9208,  11009, 11025, 11028, 11033,
                           11034, 11035, 11036, 11037, 11038, 11039, 11040, 11042, 11043, 11044, 11049, 11050,
                           11053, 11065, 11066, 11113, 11115, 11119, 11120, 11121, 11122, 11123, 11124, 11202,
                           11229, 11231, 11233, 11237, 11238, 11254, 11255, 11272, 11280, 11281, 11286, 11295,
                           11296, 11297, 11298, 11325, 11329, 11344, 11514, 11515, 11803, 12263, 12420, 12421,
                           12600, 13092, 13250, 14915, 14937, 15400, 15401, 15963, 15967, 16263, 16264, 16265,
                           16266, 20305, 20311, 32809, 32818, 32826, 32832, 32833, 32853, 32854, 32868, 32869,
                           32870};
  // Ranges: SDK results in order, the replace prompt's texts, the time-left texts.
  for (const auto& [first, last] : std::vector<std::pair<UINT, UINT>>{{11010, 11027},
                                                                      {11203, 11206},
                                                                      {11287, 11293},
                                                                      {11900, 11912},
                                                                      {32838, 32852},
                                                                      {32855, 32862},
                                                                      {32864, 32867},
                                                                      {35012, 35015}})
    for (UINT id = first; id <= last; ++id) ids.push_back(id);
  return ids;
}

TEST_F(ResourceLibraryTest, EveryQuotedStringHasAText) {
  // EXPECT rather than ASSERT lets one run report each missing number, with the id streamed into
  // the message.
  for (UINT id : QuotedStringIds()) EXPECT_FALSE(String(id).empty()) << id;
  // Without this check, a library that answered any number with some filler text would pass the
  // loop above.
  EXPECT_EQ(String(60000), u"") << "a number nobody quotes";
}

TEST_F(ResourceLibraryTest, FormatStringsTakeTheArgumentsTheirUsersPass) {
  // The bytes/sec texts take two integers, while the KB/sec texts take an integer and a double
  // shown with one decimal: 1500 / 1000.0 prints as 1.5 and 2.26 rounds to 2.3. Changing a
  // placeholder means changing the callers' argument types too.
  EXPECT_EQ(text::FormatW(String(35012).c_str(), 25, 900), u"About 25 seconds remaining (900 bytes/sec)");
  EXPECT_EQ(text::FormatW(String(35013).c_str(), 25, 1500 / 1000.0), u"About 25 seconds remaining (1.5 KB/sec)");
  EXPECT_EQ(text::FormatW(String(35014).c_str(), 3, 900), u"About 3 minutes remaining (900 bytes/sec)");
  EXPECT_EQ(text::FormatW(String(35015).c_str(), 3, 2.26), u"About 3 minutes remaining (2.3 KB/sec)");
  EXPECT_EQ(text::FormatW(String(11121).c_str(), 2, 5), u"Copying file 2 of 5");
  EXPECT_EQ(text::FormatW(String(11066).c_str(), u"Old", u"New"), u"Renaming Old to New");
  EXPECT_EQ(text::FormatW(String(32818).c_str(), u"1 KB", u"4 KB"), u"1 KB of 4 KB transferred");
  // The trailing carriage return is part of the stored text, so it has to survive any edit of the
  // string.
  EXPECT_EQ(text::FormatW(String(16264).c_str(), u"Key Tag"), u"Trying to connect to the Key Tag.\r");
  // This one is compared raw because the placeholder itself must be stored intact.
  EXPECT_EQ(String(11113), u"COM%d") << "the scan format of a serial service's port";
  // The leading space in this text and the next two belongs to the resource.
  EXPECT_EQ(String(11115), u" File");
  EXPECT_EQ(String(11514), u" KB");
  EXPECT_EQ(String(11515), u" bytes");
}

TEST_F(ResourceLibraryTest, EveryQuotedIconIsAGroupOfWellFormedImages) {
  // Some of these also fall in the ranges below, such as 20607 and 20609 in 20600 to 20635; they
  // are simply checked twice.
  std::vector<UINT> quoted = {13080, 20607, 20609, 20750, 20757, 20758};
  for (UINT id = 20500; id <= 20504; ++id) quoted.push_back(id);  // devices, older systems
  for (UINT id = 20526; id <= 20549; ++id) quoted.push_back(id);  // services, older systems
  // 20555 and 20557 are left out, so the test says nothing about them either way.
  for (UINT id = 20550; id <= 20575; ++id)
    if (id != 20555 && id != 20557) quoted.push_back(id);
  for (UINT id = 20576; id <= 20596; ++id) quoted.push_back(id);
  for (UINT id = 20600; id <= 20635; ++id) quoted.push_back(id);
  for (UINT id = 20730; id <= 20747; ++id) quoted.push_back(id);
  for (UINT id = 20751; id <= 20755; ++id) quoted.push_back(id);
  for (UINT id : quoted) {
    SCOPED_TRACE(id);
    const HRSRC group = FindResourceW(m_library, MAKEINTRESOURCEW(id), RT_GROUP_ICON);
    // The bytes of the group are read right after this, so a missing group has to end the test
    // here.
    ASSERT_NE(group, nullptr);
    const auto* dir = static_cast<const BYTE*>(LockResource(LoadResource(m_library, group)));
    // The image count is a little-endian word at offset 4 of the group header: bytes 02 00 give 2.
    const WORD count = static_cast<WORD>(dir[4] | dir[5] << 8);
    // Requiring the exact size first guarantees that the entry reads in the loop stay inside the
    // resource.
    ASSERT_EQ(SizeofResource(m_library, group), kIconDirectoryHeaderBytes + count * kIconDirectoryEntryBytes);
    ASSERT_EQ(count, 2);
    for (WORD i = 0; i < count; ++i) {
      const BYTE* entry = dir + kIconDirectoryHeaderBytes + i * kIconDirectoryEntryBytes;
      // Within an entry, bytes 0 and 1 are width and height, bytes 8 to 11 the image's size, and
      // bytes 12 and 13 the id of the RT_ICON resource holding it.
      const WORD imageId = static_cast<WORD>(entry[12] | entry[13] << 8);
      const HRSRC image = FindResourceW(m_library, MAKEINTRESOURCEW(imageId), RT_ICON);
      ASSERT_NE(image, nullptr);
      const auto* bits = static_cast<const BYTE*>(LockResource(LoadResource(m_library, image)));
      DWORD declared = 0;
      // Entries need not start on a DWORD boundary, so the fields are copied out instead of read
      // through a cast pointer.
      std::memcpy(&declared, entry + 8, 4);
      EXPECT_EQ(SizeofResource(m_library, image), declared);
      LONG width = 0;
      LONG height = 0;
      std::memcpy(&width, bits + 4, 4);
      std::memcpy(&height, bits + 8, 4);
      EXPECT_EQ(width, entry[0]);
      // The bitmap header counts both sets of rows, so a 32 by 32 entry needs a header height of
      // 64.
      EXPECT_EQ(height, 2 * entry[1]) << "colour and mask rows";
      EXPECT_EQ(bits[14], 32) << "bits per pixel";
    }
  }
  const HMODULE loaded = LoadLibraryW(ZEL_RESOURCE_LIBRARY_NAME);
  // 20508 is in none of the lists above; this is the test's only check of it, made through
  // LoadIconW on an ordinary load instead of a data-file one.
  EXPECT_NE(LoadIconW(loaded, MAKEINTRESOURCEW(20508)), nullptr);
  EXPECT_EQ(LoadIconW(loaded, MAKEINTRESOURCEW(20505)), nullptr) << "no table names 20505";
  FreeLibrary(loaded);
}

TEST_F(ResourceLibraryTest, DialogTemplatesHoldTheControlsTheirCodeUses) {
  // The controls listed are those that must be present; a template may hold more without failing.
  struct Case {
    UINT dialog;
    std::vector<WORD> controls;
  } cases[] = {{3056, {1}},
               {11703, {10343, 1, 10341, 10342, 2}},
               {20000, {20002, 20004, 20006, 1, 2}},
               {20100, {20102, 2}},
               {20200, {20202, 1}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dialog);
    const HRSRC found = FindResourceW(m_library, MAKEINTRESOURCEW(c.dialog), RT_DIALOG);
    ASSERT_NE(found, nullptr);
    const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(m_library, found)));
    const DWORD size = SizeofResource(m_library, found);
    // Walk the items: DWORD-aligned records, the id at offset 16 of each.
    size_t at = 18 + 4;                      // header, no menu, default class
    while (bytes[at] | bytes[at + 1]) at += 2;  // title
    // A point size and font name follow the title only in templates that set a font, which the
    // walk takes for granted.
    at += 2 + 2;                             // its NUL, the point size
    while (bytes[at] | bytes[at + 1]) at += 2;  // font name
    at += 2;
    std::set<WORD> ids;
    const WORD count = static_cast<WORD>(bytes[8] | bytes[9] << 8);
    for (WORD i = 0; i < count; ++i) {
      // Rounds up to the next multiple of four: 46 becomes 48, and 48 stays 48.
      at = (at + 3) & ~size_t{3};
      // The 18-byte record and the 4-byte class atom must lie inside the resource before they are
      // read.
      ASSERT_LT(at + 22, size);
      ids.insert(static_cast<WORD>(bytes[at + 16] | bytes[at + 17] << 8));
      at += 18 + 4;                            // record, class atom
      while (bytes[at] | bytes[at + 1]) at += 2;  // text
      at += 2 + 2;                             // its NUL, no creation data
    }
    // A wrong assumption about any field's length would shift the walk, so ending exactly at the
    // size also confirms the ids were read from the right places.
    EXPECT_EQ(at, size) << "nothing after the last item";
    for (WORD id : c.controls) EXPECT_TRUE(ids.count(id)) << "control " << id;
  }
  // Vectors compare in order, so the function must list the ids in this order, and a new dialog
  // needs a row in the cases above as well.
  EXPECT_EQ(ResourceLibraryDialogIds(), (std::vector<UINT>{3056, 11703, 20000, 20100, 20200}));
}

TEST_F(ResourceLibraryTest, EmptyFormHasNothingAndMissingFormDoesNotLoad) {
  // The full form from SetUp has to be released before the empty one is registered in its place.
  FreeLibrary(m_library);
  RegisterResourceLibrary(ResourceLibraryContents::Empty);
  m_library = LoadLibraryExW(u"C:\\Prog\\zelres.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(m_library, nullptr);
  EXPECT_EQ(String(4000), u"");
  EXPECT_EQ(FindResourceW(m_library, MAKEINTRESOURCEW(20500), RT_GROUP_ICON), nullptr);
  EXPECT_EQ(FindResourceW(m_library, MAKEINTRESOURCEW(11703), RT_DIALOG), nullptr);
  // The handle loaded above is still open at this point; what must fail now is a new load by name.
  UnregisterResourceLibrary();
  EXPECT_EQ(LoadLibraryW(ZEL_RESOURCE_LIBRARY_NAME), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

}  // namespace
}  // namespace zel::package
