// Backup throughput of a phone holding 1,000 contacts and 200 calendar entries, through the
// session layer, the SDK and the simulated phone (which writes one file per object), beside a
// plain copy of the same object files in the same run. Items are objects.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "core/stack_down_event.h"
#include "pim/backup_session.h"
#include "platform/file/folder_layout.h"
#include "platform/registry/test_registry.h"
#include "sim/pim_sample_phone.h"
#include "sim/stack_server.h"
#include "sim/world.h"

namespace {
namespace fs = std::filesystem;

constexpr sim::Address kPhone = 0x025A11C01001;
constexpr BYTE kPhoneBda[6] = {0x02, 0x5A, 0x11, 0xC0, 0x10, 0x01};
constexpr size_t kContacts = 1000;
constexpr size_t kEvents = 200;

// Drive C in a temporary folder, a world with the phone, and its objects.
class BackupWorld {
 public:
  BackupWorld() : m_root(fs::temp_directory_path() / ("backup-bench-" + std::to_string(getpid()))) {
    fs::remove_all(m_root);
    fs::create_directories(m_root);
    zel::file::UseSandbox(m_root.string());
    sim::LocalRadio radio;
    radio.address = 0x025A11C00001;
    sim::RemoteDevice phone;
    phone.address = kPhone;
    phone.name = "Phone";
    phone.paired = phone.remembered = true;
    phone.services = {{0x1104, "IrMC Sync", 8, 0, true, {}}};
    sim::TheWorld().Load({radio, {phone}, {}, {}});
    sim::ThePimPhoneServer().AddPhone(kPhone, sim::GenerateSamplePhone(kContacts, kEvents));
    AcquireStackDownEvent();
  }
  ~BackupWorld() {
    ReleaseStackDownEvent();
    sim::ThePimPhoneServer().Reset();
    fs::remove_all(m_root);
  }
  const fs::path& Root() const { return m_root; }

 private:
  zel::registry::ScopedTestRegistry m_registry;
  sim::ScopedWorld m_world;
  sim::ScopedStackServer m_server;
  fs::path m_root;
};

void BM_BackupThroughSession(benchmark::State& state) {
  BackupWorld world;
  int run = 0;
  for (auto _ : state) {
    const std::u16string folder = u"C:\\b" + std::u16string(1, static_cast<char16_t>(u'0' + run % 10));
    state.PauseTiming();
    fs::remove_all(world.Root() / ("b" + std::to_string(run % 10)));
    state.ResumeTiming();
    const BackupHandle h = BackupRestoreInitialize(kPhoneBda);
    DWORD types = 0;
    GetBackupRestoreObjectTypes(h, &types);
    const OrvRc rc = BackupObjects(h, 5, folder.c_str(), nullptr, nullptr, nullptr);
    BackupRestoreUninitialize(h);
    if (rc != 0 || types != 5) state.SkipWithError("backup failed");
    ++run;
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kContacts + kEvents));
}
BENCHMARK(BM_BackupThroughSession)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same object files copied one by one from one host folder to another.
void BM_PlainCopyOfTheObjectFiles(benchmark::State& state) {
  BackupWorld world;
  const fs::path source = world.Root() / "source";
  const sim::PimPhoneContents phone = sim::GenerateSamplePhone(kContacts, kEvents);
  std::vector<fs::path> files;
  for (const auto* store : {&phone.contacts, &phone.calendar}) {
    const fs::path dir = source / (store == &phone.contacts ? "pb" : "cal");
    fs::create_directories(dir);
    for (size_t i = 0; i < store->size(); ++i) {
      files.push_back(dir / (std::to_string(i + 1) + ".obj"));
      std::ofstream(files.back(), std::ios::binary) << (*store)[i];
    }
  }
  int run = 0;
  for (auto _ : state) {
    const fs::path target = world.Root() / ("copy" + std::to_string(run++ % 10));
    state.PauseTiming();
    fs::remove_all(target);
    state.ResumeTiming();
    fs::create_directories(target / "pb");
    fs::create_directories(target / "cal");
    for (const fs::path& file : files)
      fs::copy_file(file, target / file.parent_path().filename() / file.filename());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(files.size()));
}
BENCHMARK(BM_PlainCopyOfTheObjectFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
