// Sending through the put job to the simulated file-transfer server: 1,000 small files, and one
// 100 MB file. The simulated transfer is a host file copy, so each row also times a plain copy
// of the same data and reports the library's own time as the job's time less that copy.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/ftp/silent_ftp_bridge.h"
#include "ftp/command_state_mgr.h"
#include "ftp/ftp_apps_link.h"
#include "platform/file/folder_layout.h"
#include "platform/registry/test_registry.h"
#include "platform/ui/presenter.h"
#include "sim/remote_fs.h"
#include "sim/stack_server.h"
#include "tests/ftp/ftp_test_support.h"

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr BYTE kPhone[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
constexpr std::uint64_t kPhoneSim = 0x001122334455ull;

// The progress window's dialogs go nowhere.
class SilentPresenter final : public zel::ui::Presenter {
 public:
  zel::ui::DialogAnswer Show(const zel::ui::DialogModel&) override { return {}; }
  bool UpdateProgress(const zel::ui::ProgressState&) override { return false; }
  zel::ui::FileDialogAnswer ShowFileDialog(const zel::ui::FileDialogModel&) override { return {}; }
};

// Drive C with the files to send in C:\Send, and the phone's folder tree.
class SendWorld {
 public:
  explicit SendWorld(const std::string& name) : m_root(fs::temp_directory_path() / name) {
    fs::remove_all(m_root);
    fs::create_directories(Send());
    fs::create_directories(Phone());
    zel::file::UseSandbox((m_root / "drive").string());
    sim::TheRemoteFileServer().Reset();
    sim::TheRemoteFileServer().AddDevice(kPhoneSim, Phone());
    SetFtpAppsBridge(&m_bridge);
    CBtnCommandStateMgr::InstallFactory();
    m_pFolderMgr = m_folders.AddFolderMgr(kPhone, u"Phone");
    m_pMgr = static_cast<CBtnCommandStateMgr*>(m_pFolderMgr->GetFtpCommandMgr());
  }
  ~SendWorld() {
    sim::TheRemoteFileServer().WaitIdle();
    sim::TheRemoteFileServer().Reset();
    SetCommandStateMgrFactory(nullptr);
    SetFtpAppsBridge(nullptr);
    zel::file::UseDefaultLayout();
    std::error_code ignored;
    fs::remove_all(m_root, ignored);
  }
  fs::path Send() const { return m_root / "drive" / "Send"; }
  fs::path Phone() const { return m_root / "phone"; }
  fs::path CopyTarget() const { return m_root / "copy"; }

  WString AddFile(const std::string& name, size_t size) {
    std::ofstream out(Send() / name, std::ios::binary);
    const std::string block(64 * 1024, 'x');
    for (size_t left = size; left > 0; left -= std::min(left, block.size())) out.write(block.data(), std::min(left, block.size()));
    m_hostFiles.push_back(Send() / name);
    return u"C:\\Send\\" + WString(name.begin(), name.end());
  }
  // One put job of the paths into the phone's root, until the server has answered everything.
  bool RunPut(const std::vector<WString>& paths) {
    if (!m_pMgr->ExecutePutFileFolderCmd(m_pFolderMgr->GetRootItem(), paths, false)) return false;
    sim::TheRemoteFileServer().WaitIdle();
    return m_pMgr->IsFtpIdle() && m_pMgr->GetJobResult() == 0;
  }
  // The same data copied the plain way.
  void PlainCopy() {
    fs::create_directories(CopyTarget());
    for (const fs::path& file : m_hostFiles)
      fs::copy_file(file, CopyTarget() / file.filename(), fs::copy_options::overwrite_existing);
  }
  void EmptyTargets() {
    for (const fs::path& dir : {Phone(), CopyTarget()}) {
      std::error_code ignored;
      fs::remove_all(dir, ignored);
      fs::create_directories(dir);
    }
  }

 private:
  fs::path m_root;
  zel::registry::ScopedTestRegistry m_registry;
  sim::ScopedStackServer m_server;
  zel::ui::ScopedPresenter m_presenter{std::make_shared<SilentPresenter>()};
  zel::ftp_bench::SilentFtpBridge m_bridge;
  zel::ftp_test::ScopedFolderBridge m_folders;
  CDeviceFolderMgr* m_pFolderMgr = nullptr;
  CBtnCommandStateMgr* m_pMgr = nullptr;
  std::vector<fs::path> m_hostFiles;
};

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Per iteration: the job (the row's time), then a plain copy of the same data.
void RunSend(benchmark::State& state, SendWorld& world, const std::vector<WString>& paths, size_t bytes) {
  double copySeconds = 0, jobSeconds = 0;
  for (auto _ : state) {
    world.EmptyTargets();
    const auto start = Clock::now();
    if (!world.RunPut(paths)) {
      state.SkipWithError("the put job failed");
      return;
    }
    const auto sent = Clock::now();
    world.PlainCopy();
    const auto copied = Clock::now();
    state.SetIterationTime(Seconds(sent - start));
    jobSeconds += Seconds(sent - start);
    copySeconds += Seconds(copied - sent);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["job_ms"] = jobSeconds / n * 1000;
  state.counters["plain_copy_ms"] = copySeconds / n * 1000;
  state.counters["library_ms"] = (jobSeconds - copySeconds) / n * 1000;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * paths.size()));
}

void BM_SendSmallFiles(benchmark::State& state) {
  SendWorld world("zel-send-bench-small");
  std::vector<WString> paths;
  constexpr size_t kFiles = 1000, kSize = 1024;
  for (size_t i = 0; i < kFiles; ++i) paths.push_back(world.AddFile("file" + std::to_string(i) + ".txt", kSize));
  RunSend(state, world, paths, kFiles * kSize);
}
BENCHMARK(BM_SendSmallFiles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SendLargeFile(benchmark::State& state) {
  SendWorld world("zel-send-bench-large");
  constexpr size_t kSize = 100u * 1024 * 1024;
  const std::vector<WString> paths{world.AddFile("large.bin", kSize)};
  RunSend(state, world, paths, kSize);
}
BENCHMARK(BM_SendLargeFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
BENCHMARK_MAIN();
