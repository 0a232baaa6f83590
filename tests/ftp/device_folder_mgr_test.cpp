// The device folder manager: its command manager through the installed factory, the order in
// which it deletes what it owns (outside its lock), and its members.
#include "ftp/device_folder_mgr.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

#include "ftp/command_state_mgr_link.h"
#include "ftp_test_support.h"

namespace {

// A command manager that answers idleness as told and records its owner and its end.
class RecordingCommandMgr final : public ICommandStateMgr {
 public:
  explicit RecordingCommandMgr(CDeviceFolderMgr* pOwner) : m_pOwner(pOwner) { s_pLast = this; }
  ~RecordingCommandMgr() override {
    s_fRootGoneFirst = m_pOwner->GetRootItem() == nullptr;
    // As a callback that a real manager's end waits for: another thread asks the owner.
    std::packaged_task<DWORD()> ask([owner = m_pOwner] { return owner->GetFtpConnection(); });
    std::future<DWORD> answer = ask.get_future();
    std::thread callback(std::move(ask));
    s_fOwnerAnsweredDuringEnd = answer.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (!s_fOwnerAnsweredDuringEnd) {
      // The owner holds its lock while its queue ends: the callback can never finish.
      std::fprintf(stderr, "deadlock: the folder manager held its lock while its command manager ended\n");
      std::_Exit(1);
    }
    callback.join();
    ++s_nDeleted;
  }
  BOOL IsFtpIdle() override { return m_fIdle; }

  static ICommandStateMgr* Create(CDeviceFolderMgr* pOwner) { return new RecordingCommandMgr(pOwner); }

  CDeviceFolderMgr* m_pOwner;
  BOOL m_fIdle = TRUE;
  static inline RecordingCommandMgr* s_pLast = nullptr;
  static inline int s_nDeleted = 0;
  static inline bool s_fRootGoneFirst = false;
  static inline bool s_fOwnerAnsweredDuringEnd = false;
};

class DeviceFolderMgr : public ::testing::Test {
 protected:
  DeviceFolderMgr() {
    RecordingCommandMgr::s_pLast = nullptr;
    RecordingCommandMgr::s_nDeleted = 0;
    RecordingCommandMgr::s_fRootGoneFirst = false;
    RecordingCommandMgr::s_fOwnerAnsweredDuringEnd = false;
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
  EXPECT_TRUE(RecordingCommandMgr::s_fOwnerAnsweredDuringEnd) << "the owner's lock is not held while its queue ends";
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
