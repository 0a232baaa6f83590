// The folder tree towards the shell: the item-created hook for new folders, and the change
// notifications of items that carry an item-id list.
#include "ftp/folder_item.h"

#include <gtest/gtest.h>

#include "ftp/pidl_helper.h"
#include "ftp_test_support.h"
#include "platform/registry/test_registry.h"
#include "platform/shell/shell_notify.h"

namespace {

using zel::ftp_test::ListingDocument;
using zel::ftp_test::Parse;

constexpr BYTE kPhone[BD_ADDR_LEN] = {0x00, 0x1a, 0x7d, 0xda, 0x71, 0x13};

// A one-item list "ab" allocated with the shell allocator, as a shell hands one out.
LPITEMIDLIST NewPidl() {
  // The first two bytes are the entry's size, low byte first, and count themselves: 2 + 'a' + 'b'
  // = 4. The closing 0, 0 is an entry of size zero that ends the list, so six bytes are copied in
  // all.
  const BYTE bytes[] = {4, 0, 'a', 'b', 0, 0};
  LPMALLOC pMalloc = nullptr;
  EXPECT_EQ(SHGetMalloc(&pMalloc), S_OK);
  auto* pidl = static_cast<LPITEMIDLIST>(pMalloc->Alloc(sizeof bytes));
  std::memcpy(pidl, bytes, sizeof bytes);
  pMalloc->Release();
  return pidl;
}

// Recording brackets each test: old notifications are cleared before it starts, and the destructor
// body stops it before the members go, so what the bridge's teardown of the tree does is not
// recorded.
class FolderShell : public ::testing::Test {
 protected:
  FolderShell() {
    zel::shell::ClearChangeNotifications();
    zel::shell::StartChangeNotifyRecording();
  }
  ~FolderShell() override {
    zel::shell::StopChangeNotifyRecording();
    zel::shell::ClearChangeNotifications();
  }
  static std::vector<LONG> Events() {
    std::vector<LONG> events;
    for (const auto& call : zel::shell::RecordedChangeNotifications()) events.push_back(call.wEventId);
    return events;
  }
  CFolderItem& Root() { return *m_pMgr->GetRootItem(); }

  // The order matters: m_pMgr is filled from m_bridge, so the bridge must come first. On the way
  // out the bridge deletes the managers while the test registry still stands.
  zel::registry::ScopedTestRegistry m_registry;
  zel::ftp_test::ScopedFolderBridge m_bridge;
  CDeviceFolderMgr* m_pMgr = m_bridge.AddFolderMgr(kPhone, u"Phone");
};

TEST_F(FolderShell, HookHearsOfEachNewFolderOnce) {
  ASSERT_EQ(Parse(Root(), ListingDocument(u"<folder name=\"A\"/><file name=\"f\"/><folder name=\"B\"/>")),
            ERROR_SUCCESS);
  // A is found again and kept, so the hook stays quiet for it. B drops out and C is new, which
  // makes three calls over both listings: A, B, C.
  ASSERT_EQ(Parse(Root(), ListingDocument(u"<folder name=\"A\"/><folder name=\"C\"/>")), ERROR_SUCCESS);
  const auto calls = m_bridge.HookCalls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].name, u"A");
  EXPECT_EQ(calls[0].pItem, Root().FindChildByName(u"A"));
  // B is checked by name only, because the second listing deleted it and the recorded pItem no
  // longer points at an item.
  EXPECT_EQ(calls[1].name, u"B");
  EXPECT_EQ(calls[2].name, u"C");
  EXPECT_EQ(calls[2].pItem, Root().FindChildByName(u"C"));
  for (const auto& call : calls) EXPECT_TRUE(call.fNotify);
  EXPECT_TRUE(Events().empty());  // items without item-id lists never reach the shell
}

TEST_F(FolderShell, RootWithItemIdListIsAnnouncedOncePerManager) {
  Root().SetPidl(NewPidl());
  // With FALSE the root is neither announced nor marked on its manager, so the later call with
  // TRUE still counts as the first.
  Root().NotifyShellCreated(FALSE);
  EXPECT_FALSE(m_pMgr->IsShellNotified());
  Root().NotifyShellChanged();  // not announced yet: nothing to change
  Root().NotifyShellCreated(TRUE);
  Root().NotifyShellCreated(TRUE);
  EXPECT_TRUE(m_pMgr->IsShellNotified());
  Root().NotifyShellChanged();
  // Five calls leave two events: SHCNE_MKDIR from the first TRUE call and SHCNE_ATTRIBUTES from
  // the last change.
  EXPECT_EQ(Events(), (std::vector<LONG>{SHCNE_MKDIR, SHCNE_ATTRIBUTES}));
  const auto calls = zel::shell::RecordedChangeNotifications();
  EXPECT_EQ(calls[0].uFlags, SHCNF_IDLIST | SHCNF_FLUSH);
  EXPECT_EQ(calls[0].item1, (std::vector<BYTE>{4, 0, 'a', 'b', 0, 0}));
  EXPECT_EQ(calls[1].uFlags, SHCNF_IDLIST);
  EXPECT_TRUE(m_bridge.HookCalls().empty());
}

TEST_F(FolderShell, NothingReachesTheShellWhileTheApplicationExits) {
  m_bridge.m_fExiting = TRUE;
  Root().SetPidl(NewPidl());
  Root().NotifyShellCreated(TRUE);
  Root().NotifyShellChanged();
  // The manager is marked as notified although the exit check kept the announcement from the
  // shell.
  EXPECT_TRUE(m_pMgr->IsShellNotified());
  EXPECT_TRUE(Events().empty());
}

TEST_F(FolderShell, DeletedItemWithItemIdListIsRemovedWhileTheDeviceIsUp) {
  ASSERT_EQ(Parse(Root(), ListingDocument(u"<folder name=\"A\"/><folder name=\"B\"/><folder name=\"C\"/>")),
            ERROR_SUCCESS);
  Root().FindChildByName(u"A")->SetPidl(NewPidl());
  Root().FindChildByName(u"B")->SetPidl(NewPidl());
  Root().FindChildByName(u"B")->NotifyShellChanged();  // not the root: no announcement needed
  ASSERT_EQ(Parse(Root(), ListingDocument(u"<folder name=\"B\"/><folder name=\"C\"/>")), ERROR_SUCCESS);
  // The first event is B's change and the second is A's removal. C stays listed throughout.
  EXPECT_EQ(Events(), (std::vector<LONG>{SHCNE_ATTRIBUTES, SHCNE_RMDIR}));
  m_bridge.m_fDeviceUp = FALSE;
  ASSERT_EQ(Parse(Root(), ListingDocument(u"<folder name=\"C\"/>")), ERROR_SUCCESS);
  EXPECT_EQ(Events().size(), 2u);  // B went without a notification; its list was still freed
}

TEST_F(FolderShell, FileGetsNeitherHookNorNotification) {
  ASSERT_EQ(Parse(Root(), ListingDocument(u"<file name=\"f\"/>")), ERROR_SUCCESS);
  CFolderItem& file = *Root().GetChild(0);
  file.SetPidl(NewPidl());
  file.NotifyShellCreated(TRUE);
  EXPECT_TRUE(m_bridge.HookCalls().empty());
  EXPECT_TRUE(Events().empty());
}

}  // namespace
