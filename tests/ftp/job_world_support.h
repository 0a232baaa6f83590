// A fixture for running a device's remote-folder jobs against the simulated file-transfer
// server: a phone whose folder tree is a scratch directory, a folder manager for it, and an
// apps bridge that records hooks and message boxes and reports the file-transfer service.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <vector>

#include "core/bt_utils.h"
#include "ftp/command_state_mgr.h"
#include "ftp/ftp_apps_link.h"
#include "platform/registry/test_registry.h"
#include "platform/text/format.h"
#include "sim/remote_fs.h"
#include "sim/stack_server.h"
#include "tests/ftp/ftp_test_support.h"
#include "tests/sim/scratch_dir.h"

namespace zel::ftp_test {

inline constexpr BYTE kJobPhone[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
inline constexpr sim::Address kJobPhoneSim = 0x001122334455ull;

// The apps bridge's side: hooks and message boxes recorded, the device offering file transfer.
class RecordingFtpBridge final : public IFtpAppsBridge {
 public:
  RecordingFtpBridge() { SetFtpAppsBridge(this); }
  ~RecordingFtpBridge() { SetFtpAppsBridge(nullptr); }
  RecordingFtpBridge(const RecordingFtpBridge&) = delete;
  RecordingFtpBridge& operator=(const RecordingFtpBridge&) = delete;

  void CallRefreshHook() override { ++refreshes; }
  void CallCloseHook() override { ++closeHooks; }
  void CallClosedHook(const BYTE*) override { ++closedHooks; }
  void CallBrowseHook(LPCITEMIDLIST) override {}
  WString GetAppsErrorText(DWORD dwCode) override { return u"error " + zel::text::FormatW(u"%x", dwCode); }
  WString LoadResString(UINT nId) override { return u"string " + zel::text::FormatW(u"%u", nId); }
  void BtMessageBox(HWND, const WString& text) override {
    {
      std::lock_guard<std::mutex> guard(m_mutex);
      m_boxes.push_back(text);
    }
    if (onBox) onBox();  // while the box is open
  }
  OrvRc GapGetAvailableServices(const BYTE*, DWORD* pdwCount, DWORD dwMax, tBT_SERVICE_INFO* pServices) override {
    if (!fOffersFtp) {
      *pdwCount = 0;
      return ORV_SUCCESS;
    }
    *pdwCount = 1;
    if (dwMax > 0) {
      pServices[0] = tBT_SERVICE_INFO();
      GUID guid;  // the record is packed: the field is not aligned for a GUID
      CBtUtils::MapUuidToGuid(ORV_FTP_SERVICE_UUID16, &guid);
      std::memcpy(&pServices[0].guidServiceClass, &guid, sizeof guid);
      std::strcpy(pServices[0].szServiceName, "OBEX File Transfer");
    }
    return ORV_SUCCESS;
  }
  void CloseOrvApi() override {}
  std::vector<WString> Boxes() {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_boxes;
  }

  std::atomic<int> refreshes{0}, closeHooks{0}, closedHooks{0};
  std::atomic<bool> fOffersFtp{true};
  // Runs on the box's thread while a message box is open (set before the job starts).
  std::function<void()> onBox;

 private:
  std::mutex m_mutex;
  std::vector<WString> m_boxes;
};

// Fill Dir() in the test (or in a derived SetUp) before the first job; Settle() waits until
// the server has answered everything asked so far.
class FtpJobWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    CBtnCommandStateMgr::InstallFactory();
    sim::TheRemoteFileServer().Reset();
    sim::TheRemoteFileServer().AddDevice(kJobPhoneSim, m_dir.Path());
    m_pFolderMgr = m_folders.AddFolderMgr(kJobPhone, u"Phone");
    m_pMgr = static_cast<CBtnCommandStateMgr*>(m_pFolderMgr->GetFtpCommandMgr());
    ASSERT_NE(m_pMgr, nullptr);
  }
  void TearDown() override {
    Settle();
    sim::TheRemoteFileServer().Reset();
    SetCommandStateMgrFactory(nullptr);
  }
  void Settle() { sim::TheRemoteFileServer().WaitIdle(); }
  // The server forgets the calls so far and keeps the phone, so that a test sees the calls of
  // its own job alone.
  void ForgetServerCalls() {
    sim::TheRemoteFileServer().Reset();
    sim::TheRemoteFileServer().AddDevice(kJobPhoneSim, m_dir.Path());
  }
  const sim_test::ScratchDir& Dir() const { return m_dir; }
  CFolderItem* Root() { return m_pFolderMgr->GetRootItem(); }
  std::vector<sim::FtpOp> Ops() {
    std::vector<sim::FtpOp> ops;
    for (const auto& call : sim::TheRemoteFileServer().Calls()) ops.push_back(call.op);
    return ops;
  }

  zel::registry::ScopedTestRegistry m_registry;
  sim::ScopedStackServer m_server;
  sim_test::ScratchDir m_dir;
  RecordingFtpBridge m_bridge;
  ScopedFolderBridge m_folders;
  CDeviceFolderMgr* m_pFolderMgr = nullptr;
  CBtnCommandStateMgr* m_pMgr = nullptr;
};

}  // namespace zel::ftp_test
