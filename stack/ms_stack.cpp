// Loading the Windows Bluetooth API into msStack, the version and WOW64 tests of the adapter.
#include "stack/ms_stack.h"

#include <atomic>
#include <mutex>

#include "platform/module/module.h"
#include "platform/system/system_info.h"
#include "platform/winsock/winsock.h"

// Fills one process-wide table of Bluetooth entry points on demand, and answers version and WOW64
// questions. MsStackLoaded runs Load once under g_loadLock and publishes the outcome through
// g_loadDone, so later calls read msStack without the lock. Load either finds all required
// functions or leaves the table empty. Winsock is tracked apart from the library, since it can
// stay started when no library was loaded. ReloadMsStack undoes the load so that the next call
// runs it again.
CMSBTStack msStack;

namespace {

constexpr WCHAR kLibrary[] = u"bthprops.cpl";
constexpr WCHAR kOlderLibrary[] = u"irprops.cpl";

// Writes the slot on failure too, so a missing function leaves null there and an optional one can
// be tested for.
template <class Pointer>
bool Resolve(HMODULE module, const char* name, Pointer& slot) {
  slot = reinterpret_cast<Pointer>(GetProcAddress(module, name));
  return slot != nullptr;
}

std::mutex g_loadLock;
// Set after the first attempt whether or not it succeeded, so a failed load is not retried until
// ReloadMsStack.
std::atomic<bool> g_loadDone{false};
// -1: not asked yet. Every thread gets the same answer, so a race only repeats the question.
std::atomic<int> g_wow64{-1};

// The minor number counts only when the majors are equal: asked for 5.1, version 6.0 passes and
// 5.0 does not. A failed query counts as too old.
bool VersionAtLeast(DWORD major, DWORD minor) {
  OSVERSIONINFOEXW info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (!GetVersionExW(&info)) return false;
  return info.dwMajorVersion > major || (info.dwMajorVersion == major && info.dwMinorVersion >= minor);
}

}  // namespace

void CMSBTStack::Load() {
  // Gives back the library and Winsock start of an earlier Load before their handle and flag are
  // overwritten.
  Unload();
  if (!IsWinXP()) return;
  WSADATA data;
  m_fWinsockStarted = WSAStartup(MAKEWORD(1, 1), &data) == 0;
  m_hModule = LoadLibraryW(kLibrary);
  if (m_hModule == nullptr) m_hModule = LoadLibraryW(kOlderLibrary);
  if (m_hModule == nullptr) return;
  bool required = true;
  // The &= does not short-circuit, so the remaining lookups still run after one has failed.
  required &= Resolve(m_hModule, "BluetoothFindFirstRadio", pFindFirstRadio);
  required &= Resolve(m_hModule, "BluetoothFindNextRadio", pFindNextRadio);
  required &= Resolve(m_hModule, "BluetoothFindRadioClose", pFindRadioClose);
  required &= Resolve(m_hModule, "BluetoothIsDiscoverable", pIsDiscoverable);
  required &= Resolve(m_hModule, "BluetoothEnableDiscovery", pEnableDiscovery);
  required &= Resolve(m_hModule, "BluetoothEnableIncomingConnections", pEnableIncomingConnections);
  required &= Resolve(m_hModule, "BluetoothIsConnectable", pIsConnectable);
  required &= Resolve(m_hModule, "BluetoothFindFirstDevice", pFindFirstDevice);
  required &= Resolve(m_hModule, "BluetoothFindNextDevice", pFindNextDevice);
  required &= Resolve(m_hModule, "BluetoothFindDeviceClose", pFindDeviceClose);
  required &= Resolve(m_hModule, "BluetoothUpdateDeviceRecord", pUpdateDeviceRecord);
  required &= Resolve(m_hModule, "BluetoothGetDeviceInfo", pGetDeviceInfo);
  required &= Resolve(m_hModule, "BluetoothRegisterForAuthentication", pRegisterForAuthentication);
  required &= Resolve(m_hModule, "BluetoothUnregisterAuthentication", pUnregisterAuthentication);
  required &= Resolve(m_hModule, "BluetoothSendAuthenticationResponse", pSendAuthenticationResponse);
  required &= Resolve(m_hModule, "BluetoothAuthenticateDevice", pAuthenticateDevice);
  required &= Resolve(m_hModule, "BluetoothRemoveDevice", pRemoveDevice);
  required &= Resolve(m_hModule, "BluetoothSelectDevices", pSelectDevices);
  required &= Resolve(m_hModule, "BluetoothSelectDevicesFree", pSelectDevicesFree);
  required &= Resolve(m_hModule, "BluetoothSetServiceState", pSetServiceState);
  required &= Resolve(m_hModule, "BluetoothEnumerateInstalledServices", pEnumerateInstalledServices);
  required &= Resolve(m_hModule, "BluetoothGetRadioInfo", pGetRadioInfo);
  // These results stay out of required, so a Windows without the functions still counts as loaded.
  Resolve(m_hModule, "BluetoothIsVersionAvailable", pIsVersionAvailable);
  Resolve(m_hModule, "BluetoothAuthenticateDeviceEx", pAuthenticateDeviceEx);
  Resolve(m_hModule, "BluetoothRegisterForAuthenticationEx", pRegisterForAuthenticationEx);
  Resolve(m_hModule, "BluetoothSendAuthenticationResponseEx", pSendAuthenticationResponseEx);
  if (required)
    m_fLoaded = 1;
  else
    ForgetLibrary();  // pointers into a freed library must not stay behind
}

void CMSBTStack::Unload() {
  if (m_fWinsockStarted) WSACleanup();
  // Cleared before ForgetLibrary, which carries the flag over, so that a second Unload does not
  // clean up Winsock again.
  m_fWinsockStarted = false;
  ForgetLibrary();
}

void CMSBTStack::ForgetLibrary() {
  if (m_hModule != nullptr) FreeLibrary(m_hModule);
  // The reset below clears this flag too; without the saved value, Unload would skip its
  // WSACleanup after a failed load.
  const bool winsockStarted = m_fWinsockStarted;
  *this = CMSBTStack();
  m_fWinsockStarted = winsockStarted;
}

bool MsStackLoaded() {
  // This acquire pairs with the release store below: a thread that sees true also sees the
  // pointers Load wrote.
  if (!g_loadDone.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> g(g_loadLock);
    // Another thread may have finished the load while this one waited for the lock.
    if (!g_loadDone.load(std::memory_order_relaxed)) {
      msStack.Load();
      g_loadDone.store(true, std::memory_order_release);
    }
  }
  return msStack.m_fLoaded != 0;
}

bool IsWinXP() { return VersionAtLeast(5, 1); }
bool IsWin8() { return VersionAtLeast(6, 2); }

bool IsWow64() {
  int answer = g_wow64.load(std::memory_order_acquire);
  if (answer < 0) {
    using IsWow64ProcessFn = BOOL (*)(HANDLE, BOOL*);
    static std::atomic<IsWow64ProcessFn> resolved{nullptr};
    IsWow64ProcessFn isWow64Process = resolved.load();
    if (isWow64Process == nullptr) {
      isWow64Process = reinterpret_cast<IsWow64ProcessFn>(GetProcAddress(GetModuleHandleW(u"kernel32"), "IsWow64Process"));
      resolved.store(isWow64Process);
    }
    BOOL wow64 = FALSE;
    answer = isWow64Process != nullptr && isWow64Process(GetCurrentProcess(), &wow64) && wow64 ? 1 : 0;
    g_wow64.store(answer, std::memory_order_release);
  }
  return answer != 0;
}

namespace zel::stack {
void ReloadMsStack() {
  std::lock_guard<std::mutex> g(g_loadLock);
  // The lock holds off a first load but not threads already past MsStackLoaded, so no adapter call
  // may be running here.
  if (g_loadDone.load()) msStack.Unload();
  g_loadDone.store(false);
  g_wow64.store(-1);
}
}  // namespace zel::stack
