// Binary values the kernel keeps under HKLM "SOFTWARE\Morwen\LM", and whether the process runs
// under WOW64 (which picks the 64-bit registry view).
#include <atomic>

#include "platform/module/module.h"
#include "platform/registry/registry.h"
#include "platform/system/system_info.h"
#include "stack/gki.h"
#include "stack/gki_state.h"

namespace {

constexpr char kLmKey[] = "SOFTWARE\\Morwen\\LM";

// -1: not asked yet.
std::atomic<int> g_wow64{-1};

REGSAM WithView(REGSAM access) { return GKI_is_wow64() ? (access | KEY_WOW64_64KEY) : access; }

}  // namespace

void gki_detail::ForgetWow64() { g_wow64.store(-1); }

BOOL GKI_is_wow64() {
  const int known = g_wow64.load();
  if (known >= 0) return known;
  using IsWow64ProcessFn = BOOL (*)(HANDLE, BOOL*);
  BOOL wow64 = FALSE;
  HMODULE kernel = GetModuleHandleW(u"kernel32");
  if (FARPROC proc = kernel ? GetProcAddress(kernel, "IsWow64Process") : nullptr) {
    if (!reinterpret_cast<IsWow64ProcessFn>(proc)(GetCurrentProcess(), &wow64)) wow64 = FALSE;
  }
  g_wow64.store(wow64 ? 1 : 0);
  return wow64;
}

DWORD GKI_write_lm_value(const char* name, const BYTE* data, DWORD length) {
  HKEY key = nullptr;
  const LSTATUS created =
      RegCreateKeyExA(HKEY_LOCAL_MACHINE, kLmKey, 0, nullptr, 0, WithView(KEY_ALL_ACCESS), nullptr, &key, nullptr);
  if (created != ERROR_SUCCESS) return static_cast<DWORD>(created);
  const LSTATUS set = RegSetValueExA(key, name, 0, REG_BINARY, data, length);
  const LSTATUS closed = RegCloseKey(key);
  // A failed write is the answer, not the close that followed it.
  return static_cast<DWORD>(set != ERROR_SUCCESS ? set : closed);
}

DWORD GKI_read_lm_value(const char* name, BYTE* data, DWORD length) {
  HKEY key = nullptr;
  // Query rights only, so a user without write access to HKLM still reads the value.
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kLmKey, 0, WithView(KEY_QUERY_VALUE), &key) == ERROR_SUCCESS) {
    DWORD size = length;
    RegQueryValueExA(key, name, nullptr, nullptr, data, &size);
    RegCloseKey(key);
  }
  return 0;
}
