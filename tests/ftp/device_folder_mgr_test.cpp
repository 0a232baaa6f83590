// The device folder manager: its command manager through the installed factory, the order in
// which it deletes what it owns, and its members.
#include "ftp/device_folder_mgr.h"

#include <gtest/gtest.h>

#include "ftp/command_state_mgr_link.h"
#include "ftp_test_support.h"

namespace {

// A command manager that answers idleness as told and records its owner and its end.
class RecordingCommandMgr final : public ICommandStateMgr {
 public:
  explicit RecordingCommandMgr(CDeviceFolderMgr* pOwner) : m_pOwner(pOwner) { s_pLast = this; }
  ~RecordingCommandMgr() override {
    s_fRootGoneFirst = m_pOwner->GetRootItem() == nullptr;
    ++s_nDeleted;
  }
  BOOL IsFtpIdle() override { return m_fIdle; }

  static ICommandStateMgr* Create(CDeviceFolderMgr* pOwner) { return new RecordingCommandMgr(pOwner); }

  CDeviceFolderMgr* m_pOwner;
  BOOL m_fIdle = TRUE;
  static inline RecordingCommandMgr* s_pLast = nullptr;
  static inline int s_nDeleted = 0;
  static inline bool s_fRootGoneFirst = false;
};

class DeviceFolderMgr : public ::testing::Test {
 protected:
  DeviceFolderMgr() {
    RecordingCommandMgr::s_pLast = nullptr;
    RecordingCommandMgr::s_nDeleted = 0;
    RecordingCommandMgr::s_fRootGoneFirst = false;
    SetCommandStateMgrFactory(&RecordingCommandMgr::Create);
  }
  ~DeviceFolderMgr() override { SetCommandStateMgrFactory(nullptr); }
};

TEST_F(DeviceFolderMgr, CreatesItsCommandManagerAndDeletesItAfterTheTree) {
  auto* pMgr = new CDeviceFolderMgr();
  ASSERT_NE(RecordingCommandMgr::s_pLast, nullptr);
  EXPECT_EQ(pMgr->GetFtpCommandMgr(), RecordingCommandMgr::s_pLast);
  EXPECT_EQ(RecordingCommandMgr::s_pLast->m_pOwner, pMgr);
  pMgr->SetRootItem(new CFolderItem());
  delete pMgr;
  EXPECT_EQ(RecordingCommandMgr::s_nDeleted, 1);
  EXPECT_TRUE(RecordingCommandMgr::s_fRootGoneFirst);
}

TEST_F(DeviceFolderMgr, ItemsAskTheirDevicesCommandManagerWhetherItIsIdle) {
  zel::ftp_test::ScopedFolderBridge bridge;
  constexpr BYTE kAddr[BD_ADDR_LEN] = {1, 2, 3, 4, 5, 6};
  CDeviceFolderMgr* pMgr = bridge.AddFolderMgr(kAddr, u"Phone");
  CFolderItem& root = *pMgr->GetRootItem();
  EXPECT_EQ(root.GetFtpCommandMgr(), pMgr->GetFtpCommandMgr());
  EXPECT_TRUE(root.IsCommandMgrIdle());
  RecordingCommandMgr::s_pLast->m_fIdle = FALSE;
  EXPECT_FALSE(root.IsCommandMgrIdle());
}

TEST(DeviceFolderMgrWithoutQueue, HasNoCommandManager) {
  CDeviceFolderMgr mgr;
  EXPECT_EQ(mgr.GetFtpCommandMgr(), nullptr);
}

TEST(DeviceFolderMgrMembers, KeepAddressConnectionAndShellFlag) {
  CDeviceFolderMgr mgr;
  const BYTE addr[BD_ADDR_LEN] = {0xa0, 0xb1, 0xc2, 0xd3, 0xe4, 0xf5};
  mgr.SetBdAddr(addr);
  BYTE got[BD_ADDR_LEN] = {};
  mgr.GetBdAddr(got);
  EXPECT_EQ(std::memcmp(got, addr, BD_ADDR_LEN), 0);
  EXPECT_EQ(mgr.GetFtpConnection(), 0u);
  mgr.SetFtpConnection(0x1234);
  EXPECT_EQ(mgr.GetFtpConnection(), 0x1234u);
  EXPECT_FALSE(mgr.IsShellNotified());
  mgr.SetShellNotified();
  EXPECT_TRUE(mgr.IsShellNotified());
  EXPECT_EQ(mgr.GetRootItem(), nullptr);
  auto* first = new CFolderItem();
  mgr.SetRootItem(first);
  mgr.SetRootItem(first);  // the same root again is kept, not deleted
  EXPECT_EQ(mgr.GetRootItem(), first);
  mgr.SetRootItem(new CFolderItem());  // the earlier root goes (ASan sees a leak otherwise)
  EXPECT_NE(mgr.GetRootItem(), nullptr);
}

}  // namespace
