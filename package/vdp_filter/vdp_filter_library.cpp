// The filter's class key, and the recorded registration program.
#include "package/vdp_filter/vdp_filter_library.h"

#include <mutex>

#include "platform/base/win_error.h"
#include "platform/module/module_registry.h"
#include "platform/process/program_table.h"
#include "platform/registry/registry.h"

namespace zel::package {
namespace {

constexpr WCHAR kFilterClassKey[] = u"CLSID\\{0278911D-1F00-4199-9294-F6AF00C5FA4A}";
constexpr WCHAR kFilterName[] = u"Veltrix Video Capture Filter";

struct Runs {
  std::mutex lock;
  std::vector<std::u16string> lines;
};
Runs& TheRuns() {
  static Runs* runs = new Runs;
  return *runs;
}

HRESULT DllRegisterServer() {
  const LSTATUS rc = SHSetValueW(HKEY_CLASSES_ROOT, kFilterClassKey, nullptr, REG_SZ, kFilterName, sizeof kFilterName);
  return rc == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(static_cast<DWORD>(rc));
}

HRESULT DllUnregisterServer() {
  const LSTATUS rc = SHDeleteKeyW(HKEY_CLASSES_ROOT, kFilterClassKey);
  return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND ? S_OK : HRESULT_FROM_WIN32(static_cast<DWORD>(rc));
}

DWORD Regsvr32(const process::ProgramRun& run) {
  auto& r = TheRuns();
  std::lock_guard<std::mutex> hold(r.lock);
  r.lines.push_back(run.commandLine);
  return 0;
}

}  // namespace

void RegisterVdpFilterLibrary() {
  module::RegisterModule(ZEL_VDP_FILTER_LIBRARY_NAME, {{"DllRegisterServer", module::AsFarProc(&DllRegisterServer)},
                                                       {"DllUnregisterServer", module::AsFarProc(&DllUnregisterServer)}});
  process::RegisterProgram(ZEL_REGSVR32_PROGRAM_NAME, Regsvr32);
}

std::vector<std::u16string> Regsvr32CommandLines() {
  auto& r = TheRuns();
  std::lock_guard<std::mutex> hold(r.lock);
  return r.lines;
}

void ClearRegsvr32CommandLines() {
  auto& r = TheRuns();
  std::lock_guard<std::mutex> hold(r.lock);
  r.lines.clear();
}

}  // namespace zel::package
