// The apps bridge's progress members: the first status line of the progress windows of the
// open connections, reached without the manager list's lock, and the end of every progress
// window when all transfers are terminated.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

#include "api/apps_app.h"
#include "api/apps_bridge_links.h"
#include "api/zel_apps.h"
#include "ftp/command_state_mgr.h"
#include "ftp/file_transfer_dlg.h"
#include "tests/api/api_test_world.h"

namespace api_test {
namespace {

using namespace orvapiM;

class AppsProgressTest : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    InstallFileBrowserLinks();
    for (BYTE last : {0x01, 0x02, 0x03}) {
      const BYTE address[6] = {0x02, 0x5A, 0x11, 0xC0, 0x10, last};
      m_commands.push_back(
          dynamic_cast<CBtnCommandStateMgr*>(ZELAPPS_AddFolderMgr(address, u"device", FALSE)->GetFtpCommandMgr()));
      ASSERT_NE(m_commands.back(), nullptr);
    }
  }
  void TearDown() override {
    TheZelAppsApp().ExitInstance();
    ApiTest::TearDown();
  }
  // A shown progress window; with a connection handle the manager counts as connected.
  std::shared_ptr<CFileTransferDlg> ShowDialog(CBtnCommandStateMgr* pCommands, DWORD hConnection) {
    pCommands->SetFtpConnection(hConnection);
    auto pDlg = pCommands->CreateProgressDlg();
    pDlg->ShowWindow();
    pDlg->AnimateCopy();
    return pDlg;
  }
  // The first line of each window's last progress state, in the order the windows opened.
  std::vector<std::u16string> FirstLines() {
    std::vector<unsigned long long> order;
    std::map<unsigned long long, std::u16string> lines;
    for (const auto& s : m_presenter->ProgressUpdates()) {
      if (!lines.count(s.dialog)) order.push_back(s.dialog);
      lines[s.dialog] = s.lines[0];
    }
    std::vector<std::u16string> result;
    for (auto dialog : order) result.push_back(lines[dialog]);
    return result;
  }

  std::vector<CBtnCommandStateMgr*> m_commands;
};

TEST_F(AppsProgressTest, TheStatusGoesToTheWindowsOfOpenConnectionsOrOfTheGivenManager) {
  ShowDialog(m_commands[0], 7);
  ShowDialog(m_commands[1], 8);
  ShowDialog(m_commands[2], 0);  // a window without a connection
  ZELAPPS_SetProgressStatus(u"Connecting...", nullptr);
  EXPECT_EQ(FirstLines(), (std::vector<std::u16string>{u"Connecting...", u"Connecting...", u""}));
  ZELAPPS_SetProgressStatus(u"Sending", m_commands[1]);
  EXPECT_EQ(FirstLines(), (std::vector<std::u16string>{u"Connecting...", u"Sending", u""}));
  ZELAPPS_SetProgressStatus(u"Nobody", m_commands[2]);
  EXPECT_EQ(FirstLines(), (std::vector<std::u16string>{u"Connecting...", u"Sending", u""}));
  for (CBtnCommandStateMgr* pCommands : m_commands) pCommands->SetFtpConnection(0);
}

TEST_F(AppsProgressTest, TerminatingAllTransfersEndsAndReleasesEveryProgressWindow) {
  std::vector<std::weak_ptr<CFileTransferDlg>> windows;
  windows.push_back(ShowDialog(m_commands[0], 7));
  windows.push_back(ShowDialog(m_commands[1], 0));
  ZELAPPS_TerminateAllFtp();
  EXPECT_FALSE(ZELAPPS_IsAnyFtpConnected());
  for (CBtnCommandStateMgr* pCommands : m_commands) EXPECT_EQ(pCommands->GetProgressDlg(), nullptr);
  for (const auto& pWeak : windows) EXPECT_TRUE(pWeak.expired());
  size_t closed = 0;
  for (const auto& s : m_presenter->ProgressUpdates())
    if (s.phase == zel::ui::ProgressState::Phase::Closed) ++closed;
  EXPECT_EQ(closed, 2u);
}

// The file browser's queue looks managers up (the refresh hook) while it holds its own lock, so
// the members that reach every manager's window must not hold the list's lock meanwhile.
TEST_F(AppsProgressTest, TheListStaysFreeWhileTheStatusReachesAWindow) {
  ShowDialog(m_commands[0], 7);
  const BYTE address[6] = {0x02, 0x5A, 0x11, 0xC0, 0x10, 0x02};
  std::atomic<int> probes{0};
  std::atomic<bool> found{false};
  bool lookedUp = false;
  std::thread lookup;  // joined once the status call returned, so a held lock fails, not hangs
  m_presenter->CancelProgressWhen([&](const zel::ui::ProgressState& state) {
    if (state.lines[0] != u"Probe") return false;
    ++probes;
    lookup = std::thread([&] { found = ZELAPPS_FindFolderMgr(address) != nullptr; });
    lookedUp = WaitUntil([&] { return found.load(); });
    return false;
  });
  ZELAPPS_SetProgressStatus(u"Probe", nullptr);
  m_presenter->CancelProgressWhen(nullptr);
  if (lookup.joinable()) lookup.join();
  EXPECT_EQ(probes.load(), 1);
  EXPECT_TRUE(lookedUp);
  m_commands[0]->SetFtpConnection(0);
}

}  // namespace
}  // namespace api_test
