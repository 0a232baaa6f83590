// Commands per second through a device's command queue, the simulated file-transfer server
// answering at once: a listing job of one folder (open, change, listing, close) per round.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "bench/ftp/silent_ftp_bridge.h"
#include "core/bt_utils.h"
#include "ftp/command_state_mgr.h"
#include "ftp/connection_commands.h"
#include "ftp/device_folder_mgr.h"
#include "ftp/folder_item.h"
#include "ftp/ftp_apps_link.h"
#include "platform/registry/test_registry.h"
#include "sim/remote_fs.h"
#include "sim/stack_server.h"

namespace {
void BM_ListingJobCommands(benchmark::State& state) {
  zel::registry::ScopedTestRegistry registry;
  sim::ScopedStackServer server;
  const auto dir = std::filesystem::temp_directory_path() / "zel-queue-bench";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "a.txt") << "abc";
  auto& fs = sim::TheRemoteFileServer();
  fs.Reset();
  fs.AddDevice(0x001122334455ull, dir);
  zel::ftp_bench::SilentFtpBridge bridge;
  SetFtpAppsBridge(&bridge);
  {
    CBtnCommandStateMgr::InstallFactory();
    CDeviceFolderMgr folderMgr;
    auto* pRoot = new CFolderItem();
    pRoot->SetName(u"Phone");
    folderMgr.SetRootItem(pRoot);
    static constexpr BYTE kPhone[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
    folderMgr.SetBdAddr(kPhone);
    // The root has no folder manager to find through the folder bridge, so the job starts
    // with the connection the open would make.
    auto* pMgr = static_cast<CBtnCommandStateMgr*>(folderMgr.GetFtpCommandMgr());
    for (auto _ : state) {
      DWORD h = 0;
      pMgr->GetOrvApi()->FtpOpenConnection(kPhone, [] {
        GUID g;
        CBtUtils::MapUuidToGuid(ORV_FTP_SERVICE_UUID16, &g);
        return g;
      }(), "", &h);
      pMgr->SetFtpConnection(h);
      pMgr->SetCurrentFolder(pRoot);
      pMgr->SetCurrentAppState(CBtnCommandStateMgr::eFolderListing);
      pMgr->AddCommand(new CBtnChangeFolder(pRoot, false));
      pMgr->AddCommand(new CBtnFolderListing(pRoot, CBtnFolderListing::eThisFolder));
      pMgr->AddCommand(new CBtnFtpClose(nullptr, true));
      pMgr->StartExecute();
      fs.WaitIdle();
    }
    state.SetItemsProcessed(state.iterations() * 3);
    SetCommandStateMgrFactory(nullptr);
  }
  SetFtpAppsBridge(nullptr);
  fs.Reset();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ListingJobCommands)->Unit(benchmark::kMicrosecond);
}  // namespace
BENCHMARK_MAIN();
