// The folder tree: listings merged into an item's children, refreshes, lookups, walks, sizes
// and the listed state.
#include "ftp/folder_item.h"

#include <gtest/gtest.h>

#include <thread>

#include "ftp/command_state_mgr_link.h"
#include "ftp_test_support.h"
#include "platform/base/win_error.h"
#include "platform/debug/debug_output.h"
#include "platform/registry/test_registry.h"

namespace {

using zel::ftp_test::ChildNames;
using zel::ftp_test::ListingDocument;
using zel::ftp_test::Parse;
using Names = std::vector<WString>;

constexpr BYTE kPhone[BD_ADDR_LEN] = {0x00, 0x1a, 0x7d, 0xda, 0x71, 0x13};

// Each test starts from a root that has not been listed, named "Phone", made by the bridge and
// owned by its manager. The bridge is installed for the whole test, so lookups by address and item
// traces go through it, and the scoped registry keeps caching settings of one test out of the
// next.
class FolderTree : public ::testing::Test {
 protected:
  CFolderItem& Root() { return *m_pMgr->GetRootItem(); }
  CFolderItem& Child(CFolderItem& parent, std::u16string_view name) {
    CFolderItem* child = parent.FindChildByName(name);
    EXPECT_NE(child, nullptr) << "no child " << ::testing::PrintToString(WString(name));
    return *child;
  }
  // The index the next item will take (the probe takes one itself).
  static UINT NextIndex() { return CFolderItem().GetIndex() + 1; }

  zel::registry::ScopedTestRegistry m_registry;
  zel::ftp_test::ScopedFolderBridge m_bridge;
  CDeviceFolderMgr* m_pMgr = m_bridge.AddFolderMgr(kPhone, u"Phone");
};

TEST_F(FolderTree, ListingGivesChildrenInListingOrderWithTheirValues) {
  // The parent-folder element yields no item, so the three children sit at positions 0 to 2.
  ASSERT_EQ(Parse(Root(), ListingDocument(u"<parent-folder/>"
                                          u"<folder name=\"DCIM\" created=\"20220101T090000\"/>"
                                          u"<file name=\"Tom &amp; Jerry.mp3\" size=\"4096\" "
                                          u"modified=\"20230115T101500Z\" accessed=\"20230116T000000\"/>"
                                          u"<folder name=\"Music\"/>")),
            ERROR_SUCCESS);
  EXPECT_EQ(ChildNames(Root()), (Names{u"DCIM", u"Tom & Jerry.mp3", u"Music"}));
  EXPECT_EQ(Root().GetState(), CFolderItem::eListedCached);
  CFolderItem& dcim = *Root().GetChild(0);
  EXPECT_TRUE(dcim.IsFolder());
  // A listing marks only the item it was parsed into. A folder found in it stays unlisted until
  // its own listing arrives.
  EXPECT_EQ(dcim.GetState(), CFolderItem::eNotListed);
  EXPECT_EQ(dcim.GetCreated(), u"20220101T090000");
  EXPECT_EQ(dcim.GetParent(), &Root());
  CFolderItem& song = *Root().GetChild(1);
  EXPECT_FALSE(song.IsFolder());
  EXPECT_EQ(song.GetSize(), 4096u);
  // An item keeps two names: the raw one as the phone wrote it, and the display one with entities
  // decoded. HasXmlChars tells that the two differ.
  EXPECT_EQ(WString(song.GetName()), u"Tom &amp; Jerry.mp3");
  EXPECT_EQ(WString(song.GetDisplayNameW()), u"Tom & Jerry.mp3");
  EXPECT_TRUE(song.HasXmlChars());
  EXPECT_EQ(song.GetModified(), u"20230115T101500Z");
  EXPECT_EQ(song.GetAccessed(), u"20230116T000000");
  // An attribute the listing leaves out reads as an empty string, and the given times are kept as
  // text, with or without the trailing Z.
  EXPECT_EQ(song.GetCreated(), u"");
}

// The body is placed between the folder-listing tags by ListingDocument, and children holds the
// expected display names in order. Every case must parse with success, even when nothing is left
// to show.
struct TreeCase {
  const char* label;
  std::u16string body;
  Names children;
};

class ListingIntoTree : public FolderTree, public ::testing::WithParamInterface<TreeCase> {};

TEST_P(ListingIntoTree, GivesTheseChildren) {
  ASSERT_EQ(Parse(Root(), ListingDocument(GetParam().body)), ERROR_SUCCESS);
  EXPECT_EQ(ChildNames(Root()), GetParam().children);
}

const TreeCase kTrees[] = {
    {"empty_listing", u"", {}},
    {"parent_folder_only", u"<parent-folder/>", {}},
    {"escaped_and_referenced_names",
     u"<file name=\"a&lt;b&gt;\"/><file name=\"&quot;q&quot;\"/><file name=\"caf&#xe9;\"/><file name=\"&#26085;\"/>",
     {u"a<b>", u"\"q\"", u"caf\u00e9", u"\u65e5"}},
    {"names_that_are_no_single_path_component_are_left_out",
     u"<folder name=\"..\"/><folder name=\".\"/><file name=\"a/b\"/><file name=\"a\\b\"/>"
     u"<file name=\"&#46;&#46;\"/><file name=\"x&#x2F;y\"/><file name=\"tab&#x9;\"/><file name=\"\"/>"
     u"<file name=\". .\"/><file name=\"kept.txt\"/>",
     {u"kept.txt"}},
    {"a_name_listed_twice_gives_two_items", u"<file name=\"a\"/><file name=\"A\"/>", {u"a", u"A"}},
};

// The label becomes part of the test's name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Documents, ListingIntoTree, ::testing::ValuesIn(kTrees),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(FolderTree, RelistingKeepsListedItemsWithIndexStateAndSubtree) {
  ASSERT_EQ(Parse(Root(), ListingDocument(u"<folder name=\"A\"/><folder name=\"B\"/><file name=\"f.txt\"/>")),
            ERROR_SUCCESS);
  CFolderItem* a = &Child(Root(), u"A");
  CFolderItem* b = &Child(Root(), u"B");
  // A gets a child of its own, so that the second root listing can show whether a kept folder
  // keeps its subtree.
  ASSERT_EQ(Parse(*a, ListingDocument(u"<file name=\"x\" size=\"3\"/>")), ERROR_SUCCESS);
  const UINT aIndex = a->GetIndex();
  const UINT xIndex = Child(*a, u"x").GetIndex();

  // Taken right before the parse, since any item made in between would shift the numbers. If the
  // probe gets index 7, next is 8: the holder takes 8 and g.txt takes 9.
  const UINT next = NextIndex();
  ASSERT_EQ(Parse(Root(), ListingDocument(u"<folder name=\"b\"/><folder name=\"A\" modified=\"20240101T000000\"/>"
                                          u"<file name=\"g.txt\" size=\"9\"/>")),
            ERROR_SUCCESS);
  EXPECT_EQ(ChildNames(Root()), (Names{u"b", u"A", u"g.txt"}));
  EXPECT_EQ(Root().GetChild(0), b);  // found again ignoring case, renamed as listed
  EXPECT_EQ(Root().GetChild(1), a);
  EXPECT_EQ(a->GetIndex(), aIndex);
  EXPECT_EQ(a->GetState(), CFolderItem::eListedCached);
  EXPECT_EQ(a->GetModified(), u"20240101T000000");
  EXPECT_EQ(ChildNames(*a), (Names{u"x"}));
  EXPECT_EQ(Child(*a, u"x").GetIndex(), xIndex);
  // The holder of the old children took one index, so the new item takes the one after it.
  EXPECT_EQ(Root().GetChild(2)->GetIndex(), next + 1);
  // The holder's index was used up but leads to no item in the tree.
  EXPECT_EQ(Root().FindByIndex(next), nullptr);
}

TEST_F(FolderTree, RelistedNamesClaimOldItemsInChildOrder) {
  ASSERT_EQ(Parse(Root(), ListingDocument(u"<folder name=\"a\"/><folder name=\"A\"/><folder name=\"x&amp;y\"/>"
                                          u"<folder name=\"p&amp;q\"/><folder name=\"z\"/>")),
            ERROR_SUCCESS);
  // The old pointers are kept so that the checks below can tell a reused item from a new one with
  // the same name.
  std::vector<CFolderItem*> old;
  for (size_t i = 0; i < Root().GetChildCount(); ++i) old.push_back(Root().GetChild(i));

  // In the opposite order; "A" and "a" each take the first old item not taken yet, the phone
  // now writes one escaped name plainly and spells the other's escape in capitals.
  ASSERT_EQ(Parse(Root(), ListingDocument(u"<folder name=\"z\"/><folder name=\"P&AMP;Q\"/><folder name=\"x&y\"/>"
                                          u"<folder name=\"A\"/><folder name=\"a\"/>")),
            ERROR_SUCCESS);
  EXPECT_EQ(ChildNames(Root()), (Names{u"z", u"P&AMP;Q", u"x&y", u"A", u"a"}));  // entities are case-sensitive
  // Old positions are a 0, A 1, x&amp;y 2, p&amp;q 3, z 4. "P&AMP;Q" matches old 3 by its raw name
  // ignoring case, and "x&y" matches old 2 by its display name. "A" comes first and so claims old
  // 0, which was "a", leaving old 1 for "a".
  EXPECT_EQ(Root().GetChild(0), old[4]);
  EXPECT_EQ(Root().GetChild(1), old[3]);
  EXPECT_EQ(Root().GetChild(2), old[2]);
  EXPECT_EQ(Root().GetChild(3), old[0]);
  EXPECT_EQ(Root().GetChild(4), old[1]);
}

TEST_F(FolderTree, FolderNoLongerListedIsDeletedWithItsSubtree) {
  ASSERT_EQ(Parse(Root(), ListingDocument(u"<folder name=\"A\"/><folder name=\"B\"/>")), ERROR_SUCCESS);
  ASSERT_EQ(Parse(Child(Root(), u"A"), ListingDocument(u"<folder name=\"deep\"/>")), ERROR_SUCCESS);
  const UINT deepIndex = Child(Child(Root(), u"A"), u"deep").GetIndex();
  // The index is shown to be findable first, so that the nullptr after the relisting proves the
  // subtree went with its folder.
  ASSERT_EQ(Root().FindByIndex(deepIndex), &Child(Child(Root(), u"A"), u"deep"));

  ASSERT_EQ(Parse(Root(), ListingDocument(u"<folder name=\"B\"/>")), ERROR_SUCCESS);
  EXPECT_EQ(ChildNames(Root()), (Names{u"B"}));
  EXPECT_EQ(Root().FindByIndex(deepIndex), nullptr);
}

TEST_F(FolderTree, ItemOfTheOtherKindIsNotReused) {
  ASSERT_EQ(Parse(Root(), ListingDocument(u"<folder name=\"A\"/>")), ERROR_SUCCESS);
  CFolderItem& folder = Child(Root(), u"A");
  ASSERT_EQ(Parse(folder, ListingDocument(u"<file name=\"inside\"/>")), ERROR_SUCCESS);
  const UINT folderIndex = folder.GetIndex();
  ASSERT_EQ(Parse(Root(), ListingDocument(u"<file name=\"A\" size=\"1\"/>")), ERROR_SUCCESS);
  CFolderItem& file = Child(Root(), u"A");
  // Indexes are compared rather than addresses, because the new file could be allocated where the
  // deleted folder was.
  EXPECT_NE(file.GetIndex(), folderIndex);
  EXPECT_EQ(Root().FindByIndex(folderIndex), nullptr);
  EXPECT_FALSE(file.IsFolder());
  EXPECT_EQ(file.GetChildCount(), 0u);
  EXPECT_EQ(file.GetState(), CFolderItem::eNotListed);
}

// Each parameter pairs a whole document, not just a body, with the error it must give.
class RefusedListing : public FolderTree, public ::testing::WithParamInterface<std::pair<std::u16string, DWORD>> {};

TEST_P(RefusedListing, ChangesNothingInTheTree) {
  const WString good = ListingDocument(u"<folder name=\"A\"/><file name=\"b\" size=\"2\"/>");
  ASSERT_EQ(Parse(Root(), good), ERROR_SUCCESS);
  CFolderItem& a = Child(Root(), u"A");
  // A child below A shows that a refused listing costs neither the root's children nor what hangs
  // below them.
  ASSERT_EQ(Parse(a, ListingDocument(u"<file name=\"kept\"/>")), ERROR_SUCCESS);
  CFolderItem* first = Root().GetChild(0);
  CFolderItem* second = Root().GetChild(1);

  const auto& [doc, dwError] = GetParam();
  EXPECT_EQ(Parse(Root(), doc), dwError);
  EXPECT_EQ(ChildNames(Root()), (Names{u"A", u"b"}));
  EXPECT_EQ(Root().GetChild(0), first);
  EXPECT_EQ(Root().GetChild(1), second);
  EXPECT_EQ(ChildNames(a), (Names{u"kept"}));

  // An item that was not listed before must not count as listed after a refusal, or its missing
  // children would look like an empty folder.
  CFolderItem unlisted;
  EXPECT_EQ(Parse(unlisted, doc), dwError);
  EXPECT_EQ(unlisted.GetState(), CFolderItem::eNotListed);
}

// The documents are an empty text, one without its closing tag, one cut off inside an attribute
// value, one with a different root element, and one with an unquoted attribute. The second and
// third hold readable entries before the break, and even these must not reach the tree.
INSTANTIATE_TEST_SUITE_P(
    Documents, RefusedListing,
    ::testing::Values(std::pair<std::u16string, DWORD>{u"", ERROR_INVALID_DATA},
                      std::pair<std::u16string, DWORD>{u"<folder-listing><folder name=\"A\"/>", ERROR_INVALID_DATA},
                      std::pair<std::u16string, DWORD>{
                          u"<folder-listing><folder name=\"A\"/><file name=\"b\" size=\"2", ERROR_INVALID_DATA},
                      std::pair<std::u16string, DWORD>{u"<html><body>404</body></html>", ERROR_INVALID_DATA},
                      std::pair<std::u16string, DWORD>{u"<folder-listing><file name=x/></folder-listing>",
                                                       ERROR_INVALID_DATA}));

TEST_F(FolderTree, RefusedNullTextChangesNothing) {
  ASSERT_EQ(Parse(Root(), ListingDocument(u"<file name=\"b\"/>")), ERROR_SUCCESS);
  // A null pointer is refused whatever length comes with it, and with a different error than a
  // text that cannot be parsed.
  EXPECT_EQ(Root().ParseFolderListing(nullptr, 10), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(ChildNames(Root()), (Names{u"b"}));
}

TEST_F(FolderTree, ItemsBelowTheDepthBoundCannotBeListed) {
  CFolderItem* item = &Root();
  // Each pass lists the item at this depth, the root being 0, and steps down to its child. Items
  // at depths 0 to FOLDER_TREE_MAX_DEPTH - 1 take a listing. The one at the bound itself exists
  // but refuses, which keeps the tree's depth finite.
  for (UINT depth = 0; depth < FOLDER_TREE_MAX_DEPTH; ++depth) {
    ASSERT_EQ(Parse(*item, ListingDocument(u"<folder name=\"d\"/>")), ERROR_SUCCESS) << depth;
    item = item->GetChild(0);
  }
  EXPECT_EQ(Parse(*item, ListingDocument(u"<folder name=\"d\"/>")), ERROR_FILENAME_EXCED_RANGE);
  EXPECT_EQ(item->GetChildCount(), 0u);
  EXPECT_EQ(item->GetState(), CFolderItem::eNotListed);
}

TEST_F(FolderTree, FindChildByNameMatchesRawOrDisplayNameIgnoringCase) {
  ASSERT_EQ(Parse(Root(), ListingDocument(u"<file name=\"a&amp;b\"/><file name=\"x&amp;y\"/><file name=\"R&D\"/>")),
            ERROR_SUCCESS);
  // The start value is no valid position here, so reading 0 afterwards proves that the lookup
  // wrote it.
  size_t pos = 99;
  EXPECT_EQ(Root().FindChildByName(u"A&B", &pos), Root().GetChild(0));
  EXPECT_EQ(pos, 0u);
  // "&AMP;" is not decoded as an entity, so this match comes from the raw name "a&amp;b" compared
  // ignoring case, while "A&B" above matched the display name.
  EXPECT_EQ(Root().FindChildByName(u"a&AMP;b"), Root().GetChild(0));
  EXPECT_EQ(Root().FindChildByName(u"X&Y", &pos), Root().GetChild(1));
  EXPECT_EQ(pos, 1u);
  EXPECT_EQ(Root().FindChildByName(u"r&d"), Root().GetChild(2));  // a bare "&" is kept as written
  EXPECT_FALSE(Root().GetChild(2)->HasXmlChars());
  // The trailing space counts, as names are not trimmed before the comparison.
  EXPECT_EQ(Root().FindChildByName(u"a&b "), nullptr);
  EXPECT_EQ(Root().FindChildByName(u""), nullptr);
}

TEST(FolderItemName, DecodedNameIsTracedToTheDebuggerOnce) {
  zel::debug::ScopedCapture capture;
  CFolderItem item;
  item.SetName(u"a&amp;b");
  item.SetName(u"plain");
  // Exactly one line is expected: the plain name writes none, and neither does making the item.
  // The second SetName also clears the flag that the first one set.
  EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"File/folder has XML chars, name a&amp;b displayed as a&b \n"}));
  EXPECT_FALSE(item.HasXmlChars());
  EXPECT_EQ(item.GetDisplayName(), u"plain");
}

TEST(FolderItemName, NameKeepsItsFirst255Characters) {
  CFolderItem item;
  item.SetName(WString(300, u'n'));
  EXPECT_EQ(WString(item.GetName()), WString(255, u'n'));
  EXPECT_EQ(WString(item.GetDisplayNameW()), WString(255, u'n'));
  // The cut is made on the raw name before decoding: 250 letters plus the five characters of
  // "&amp;" fill the 255 exactly and "tail" is lost. Decoding then leaves 251 characters for
  // display.
  item.SetName(WString(250, u'n') + u"&amp;" + u"tail");
  EXPECT_EQ(WString(item.GetName()), WString(250, u'n') + u"&amp;");
  EXPECT_EQ(item.GetDisplayName(), WString(250, u'n') + u"&");
}

TEST_F(FolderTree, WalksAndLookupsOverTheSubtree) {
  ASSERT_EQ(Parse(Root(), ListingDocument(u"<folder name=\"A\"/><folder name=\"B\"/>")), ERROR_SUCCESS);
  CFolderItem& a = Child(Root(), u"A");
  CFolderItem& b = Child(Root(), u"B");
  ASSERT_EQ(Parse(a, ListingDocument(u"<file name=\"a1\"/><folder name=\"a2\"/>")), ERROR_SUCCESS);
  ASSERT_EQ(Parse(Child(a, u"a2"), ListingDocument(u"<file name=\"z\"/>")), ERROR_SUCCESS);
  ASSERT_EQ(Parse(b, ListingDocument(u"<file name=\"b1\"/>")), ERROR_SUCCESS);

  std::vector<CFolderItem*> all;
  Root().GetAllChildren(all);
  Names names;
  for (CFolderItem* item : all) names.push_back(item->GetDisplayName());
  // Every folder adds all its direct children first and then goes into them one by one. So B comes
  // before a1, yet z, two levels below A, comes before b1.
  EXPECT_EQ(names, (Names{u"A", u"B", u"a1", u"a2", u"z", u"b1"}));

  CFolderItem& z = Child(Child(a, u"a2"), u"z");
  EXPECT_EQ(Root().FindByIndex(z.GetIndex()), &z);
  // The search includes the item it starts from, not only what lies below it.
  EXPECT_EQ(Root().FindByIndex(Root().GetIndex()), &Root());
  EXPECT_EQ(CFolderItem::FindFolderItem(kPhone, z.GetIndex()), &z);
  // Only the last byte differs from kPhone, so the lookup has to compare the whole address. The
  // index alone is not enough to find an item.
  constexpr BYTE kOther[BD_ADDR_LEN] = {0x00, 0x1a, 0x7d, 0xda, 0x71, 0x14};
  EXPECT_EQ(CFolderItem::FindFolderItem(kOther, z.GetIndex()), nullptr);
  EXPECT_EQ(z.GetDeviceFolderMgr(), m_pMgr);
  // The path starts with the root's display name and ends in a backslash for files too.
  EXPECT_EQ(z.GetFullPath(), u"Phone\\A\\a2\\z\\");
  EXPECT_EQ(Root().GetFullPath(), u"Phone\\");

  // An item outside any tree has no manager to reach, so the getters give nullptr and the idle
  // query answers no.
  CFolderItem loose;
  EXPECT_EQ(loose.GetDeviceFolderMgr(), nullptr);
  EXPECT_EQ(loose.GetFtpCommandMgr(), nullptr);
  EXPECT_FALSE(loose.IsCommandMgrIdle());
}

TEST_F(FolderTree, TotalSizeAndCountsTellWhetherEverythingBelowIsListed) {
  ASSERT_EQ(Parse(Root(), ListingDocument(u"<folder name=\"A\"/><file name=\"f\" size=\"10\"/>"
                                          u"<folder name=\"S\" size=\"500\"/>")),
            ERROR_SUCCESS);
  CFolderItem& a = Child(Root(), u"A");
  BOOL fNotAllListed = FALSE;
  EXPECT_EQ(Child(Root(), u"f").GetTotalSize(&fNotAllListed), 10u);
  EXPECT_FALSE(fNotAllListed);
  EXPECT_EQ(Child(Root(), u"S").GetTotalSize(&fNotAllListed), 500u);  // a folder's own listed size
  // A has no size and is not listed, so it adds 0: 10 for f plus 500 for S. The flag is set
  // because A and S are still unlisted, which makes 510 a provisional figure.
  EXPECT_EQ(Root().GetTotalSize(&fNotAllListed), 510u);
  EXPECT_TRUE(fNotAllListed);
  UINT nFiles = 0, nFolders = 0;
  // FALSE means something below is not listed yet. The counts are still filled in with what is
  // known: f, and the folders A and S.
  EXPECT_FALSE(Root().CountDescendants(&nFiles, &nFolders));
  EXPECT_EQ(nFiles, 1u);
  EXPECT_EQ(nFolders, 2u);

  ASSERT_EQ(Parse(a, ListingDocument(u"<file name=\"g\" size=\"5\"/>")), ERROR_SUCCESS);
  ASSERT_EQ(Parse(Child(Root(), u"S"), ListingDocument(u"")), ERROR_SUCCESS);
  // g adds 5 through A, while S is listed as empty and keeps the 500 from its own size attribute:
  // 10 + 5 + 500 = 515.
  EXPECT_EQ(Root().GetTotalSize(&fNotAllListed), 515u);
  EXPECT_FALSE(fNotAllListed);
  EXPECT_TRUE(Root().CountDescendants(&nFiles, &nFolders));
  // The variables still held 1 and 2 from the first call, so 2 and 2 show that the counts are set
  // afresh and not added up.
  EXPECT_EQ(nFiles, 2u);
  EXPECT_EQ(nFolders, 2u);
  UINT nAFiles = 0;
  EXPECT_TRUE(Child(a, u"g").CountDescendants(&nAFiles, nullptr));  // a file needs no listing
  EXPECT_EQ(nAFiles, 0u);

  // Dropping the children also takes back the listed state, so A counts as unknown again instead
  // of as an empty folder, and the root's count is incomplete once more.
  a.DeleteAllChildren();
  EXPECT_EQ(a.GetState(), CFolderItem::eNotListed);
  EXPECT_EQ(a.GetChildCount(), 0u);
  EXPECT_FALSE(Root().CountDescendants(&nFiles, &nFolders));
}

struct CacheCase {
  const char* label;
  const char* reg;  // .reg lines under the General key, or nullptr for no key
  CFolderItem::FolderItemState state;
};

class ListedState : public FolderTree, public ::testing::WithParamInterface<CacheCase> {};

TEST_P(ListedState, FollowsCacheFtpFolders) {
  // A null reg leaves the key out altogether, which is a different case from a key that lacks the
  // value.
  if (GetParam().reg != nullptr) {
    ASSERT_EQ(m_registry.Import(std::string("Windows Registry Editor Version 5.00\n\n"
                                            "[HKEY_CURRENT_USER\\Software\\Veltrix\\BTConfig\\General]\n") +
                                GetParam().reg),
              ERROR_SUCCESS);
  }
  Root().SetListedState();
  EXPECT_EQ(Root().GetState(), GetParam().state);
}

// Only a DWORD of 0 turns caching off. The binary case holds the same four zero bytes as dword_0
// but has another type, so it falls back to the default like a missing key or value does.
const CacheCase kCacheCases[] = {
    {"no_key", nullptr, CFolderItem::eListedCached},
    {"no_value", "\"Other\"=dword:00000000\n", CFolderItem::eListedCached},
    {"dword_0", "\"CacheFTPFolders\"=dword:00000000\n", CFolderItem::eListedNotCached},
    {"dword_1", "\"CacheFTPFolders\"=dword:00000001\n", CFolderItem::eListedCached},
    {"string_0", "\"CacheFTPFolders\"=\"0\"\n", CFolderItem::eListedCached},
    {"binary_zeros", "\"CacheFTPFolders\"=hex:00,00,00,00\n", CFolderItem::eListedCached},
};

INSTANTIATE_TEST_SUITE_P(Registry, ListedState, ::testing::ValuesIn(kCacheCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(FolderTree, ListingTakesTheStateFromTheRegistry) {
  ASSERT_EQ(m_registry.Import("Windows Registry Editor Version 5.00\n\n"
                              "[HKEY_CURRENT_USER\\Software\\Veltrix\\BTConfig\\General]\n"
                              "\"CacheFTPFolders\"=dword:00000000\n"),
            ERROR_SUCCESS);
  // Even a listing without entries sets the state, and here it picks up the registry's 0 on its
  // own.
  ASSERT_EQ(Parse(Root(), ListingDocument(u"")), ERROR_SUCCESS);
  EXPECT_EQ(Root().GetState(), CFolderItem::eListedNotCached);
  // The key is opened for writing too: a user who may not write it gets the default.
  zel::registry::SetHiveReadOnly(HKEY_CURRENT_USER, true);
  Root().SetListedState();
  // The stored value is still 0, so the cached state can only come from the failed open.
  EXPECT_EQ(Root().GetState(), CFolderItem::eListedCached);
}

TEST_F(FolderTree, ItemsTraceTheirLifeWithTheIndex) {
  UINT index = 0;
  {
    CFolderItem item;
    index = item.GetIndex();
  }
  // Read after the block has closed, because the destructor's line is written only then.
  const std::vector<WString> traces = m_bridge.Traces();
  // The prefix stops at "0x" since the address changes from run to run. Matching " indx " together
  // with the number at the line's end keeps index 2 from matching a line that ends in 12.
  auto has = [&](const WString& prefix, UINT shown) {
    for (const WString& line : traces)
      if (line.starts_with(prefix) && line.ends_with(zel::text::FormatW(u" indx %d", shown))) return true;
    return false;
  };
  // The constructor's line shows one more than the item's own index, the destructor's line the
  // index itself.
  EXPECT_TRUE(has(u"CFolderItem::CFolderItem 0x", index + 1));
  EXPECT_TRUE(has(u"CFolderItem::~CFolderItem 0x", index));
}

// A reader on another thread while listings replace the children: every operation holds the
// item's lock, so it sees one listing or the next, never a half-merged one.
TEST_F(FolderTree, ReadersSeeWholeListingsWhileTheChildrenAreReplaced) {
  // The sizes are chosen so that a mixture cannot pass for a whole listing: 1 + 2 = 3 and 10 + 20
  // = 30, while no other selection of the four gives either sum. An empty child list would show as
  // 0.
  const WString first = ListingDocument(u"<file name=\"a\" size=\"1\"/><file name=\"b\" size=\"2\"/>");
  const WString second = ListingDocument(u"<file name=\"c\" size=\"10\"/><file name=\"d\" size=\"20\"/>");
  ASSERT_EQ(Parse(Root(), first), ERROR_SUCCESS);
  std::atomic<bool> stop{false};
  std::atomic<int> odd{0};
  // The reader touches only the root, which lives through the whole test. It holds no child
  // pointers, as a listing on the other thread may delete those items.
  std::thread reader([&] {
    while (!stop) {
      const ULONGLONG total = Root().GetTotalSize(nullptr);
      if (total != 3 && total != 30) ++odd;
    }
  });
  // The first listing is already in place, so round 0 starts with the second. The two share no
  // names, so every round replaces all the children and reuses none.
  for (int i = 0; i < 200; ++i) ASSERT_EQ(Parse(Root(), i % 2 ? first : second), ERROR_SUCCESS);
  stop = true;
  reader.join();
  EXPECT_EQ(odd, 0);
}

}  // namespace
