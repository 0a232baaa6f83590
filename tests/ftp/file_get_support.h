// A fixture for the get, delete and file-action jobs: the phone of FtpJobWorld, drive C in a
// scratch directory of its own with a "C:\Downloads" folder to fetch into, and a bridge with a
// local copy folder.
#pragma once

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "ftp/command_state_mgr.h"
#include "ftp/connection_commands.h"
#include "ftp/folder_item.h"
#include "platform/file/folder_layout.h"
#include "tests/ftp/job_world_support.h"

namespace zel::ftp_test {

inline constexpr WCHAR kDownloads[] = u"C:\\Downloads";

// The recording bridge of FtpJobWorld with a local copy folder and a shell that records the
// verbs it was asked to run; installed for its life, the inner bridge put back afterwards.
class CopyFolderBridge final : public IFtpAppsBridge {
 public:
  struct VerbCall {
    WString path;
    WString verb;
  };
  CopyFolderBridge(RecordingFtpBridge& inner, WString copyFolder) : m_inner(inner), m_copyFolder(std::move(copyFolder)) {
    SetFtpAppsBridge(this);
  }
  ~CopyFolderBridge() { SetFtpAppsBridge(&m_inner); }
  CopyFolderBridge(const CopyFolderBridge&) = delete;
  CopyFolderBridge& operator=(const CopyFolderBridge&) = delete;

  void CallRefreshHook() override { m_inner.CallRefreshHook(); }
  void CallCloseHook() override { m_inner.CallCloseHook(); }
  void CallClosedHook(const BYTE* bdAddr) override { m_inner.CallClosedHook(bdAddr); }
  void CallBrowseHook(LPCITEMIDLIST pidl) override { m_inner.CallBrowseHook(pidl); }
  WString GetAppsErrorText(DWORD dwCode) override { return m_inner.GetAppsErrorText(dwCode); }
  WString LoadResString(UINT nId) override { return m_inner.LoadResString(nId); }
  void BtMessageBox(HWND hwnd, const WString& text) override { m_inner.BtMessageBox(hwnd, text); }
  OrvRc GapGetAvailableServices(const BYTE* bdAddr, DWORD* pdwCount, DWORD dwMax, tBT_SERVICE_INFO* pServices) override {
    return m_inner.GapGetAvailableServices(bdAddr, pdwCount, dwMax, pServices);
  }
  void CloseOrvApi() override { m_inner.CloseOrvApi(); }
  WString GetLocalCopyFolder() override { return m_copyFolder; }
  HRESULT InvokeShellVerb(LPCWSTR pszPath, LPCWSTR pszVerb, HWND) override {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_verbs.push_back({pszPath, pszVerb});
    return m_hrVerb;
  }
  std::vector<VerbCall> Verbs() {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_verbs;
  }

  HRESULT m_hrVerb = S_OK;

 private:
  RecordingFtpBridge& m_inner;
  WString m_copyFolder;
  std::mutex m_mutex;
  std::vector<VerbCall> m_verbs;
};

class FileJobWorld : public FtpJobWorld {
 protected:
  void SetUp() override {
    zel::file::UseSandbox(m_drive.Path().string());
    std::filesystem::create_directories(Local("Downloads"));
    FtpJobWorld::SetUp();
  }
  void TearDown() override {
    FtpJobWorld::TearDown();
    zel::file::UseDefaultLayout();
  }
  // The host path of a path below drive C ("Downloads/a.txt").
  std::filesystem::path Local(const std::string& relative) const { return m_drive.Path() / relative; }
  static std::string ReadHost(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Lists the folder and everything below it, and waits for the job to end.
  void ListTree(CFolderItem* pFolder) {
    ASSERT_TRUE(m_pMgr->ExecuteFolderListingCmd(pFolder, CBtnFolderListing::eRecursive, false));
    Settle();
    ASSERT_TRUE(m_pMgr->IsFtpIdle());
  }
  CFolderItem* Item(std::u16string_view name) { return Root()->FindChildByName(name); }
  void ExpectCleanEnd() {
    EXPECT_EQ(m_pMgr->GetCommandCount(), 0u);
    EXPECT_TRUE(m_pMgr->IsFtpIdle());
    EXPECT_EQ(m_pFolderMgr->GetFtpConnection(), 0u);
    EXPECT_EQ(sim::TheRemoteFileServer().OpenConnections(), 0u);
  }

  sim_test::ScratchDir m_drive;
};

}  // namespace zel::ftp_test
