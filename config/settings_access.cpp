// The WOW64 check behind the store's access rule, asked of kernel32 once.
#include "config/settings_access.h"

#include <atomic>

#include "platform/module/module.h"
#include "platform/system/system_info.h"

namespace {

using IsWow64ProcessFn = BOOL (*)(HANDLE, BOOL*);

bool AskIsWow64() {
  // Loaded (not just looked up) so the answer does not depend on who loaded it before.
  HMODULE kernel32 = LoadLibraryW(u"kernel32.dll");
  if (kernel32 == nullptr) return false;
  const auto isWow64Process = reinterpret_cast<IsWow64ProcessFn>(GetProcAddress(kernel32, "IsWow64Process"));
  BOOL wow64 = FALSE;
  const bool answer = isWow64Process != nullptr && isWow64Process(GetCurrentProcess(), &wow64) != FALSE && wow64 != FALSE;
  FreeLibrary(kernel32);
  return answer;
}

}  // namespace

bool IsWow64Cached() {
  // -1: not asked yet. Every thread computes the same answer, so a race only repeats the question.
  static std::atomic<int> cached{-1};
  int answer = cached.load(std::memory_order_acquire);
  if (answer < 0) {
    answer = AskIsWow64() ? 1 : 0;
    cached.store(answer, std::memory_order_release);
  }
  return answer != 0;
}

REGSAM CfgReadAccess() { return IsWow64Cached() ? (KEY_READ | KEY_WOW64_64KEY) : KEY_READ; }
REGSAM CfgWriteAccess() { return IsWow64Cached() ? (KEY_WRITE | KEY_WOW64_64KEY) : KEY_WRITE; }
