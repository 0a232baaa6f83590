// The class library's window system and application object have no counterpart here: their
// first-use steps are the resource module and the apps bridge's start-up.
#include "api/first_use.h"

#include <atomic>
#include <mutex>

#include "api/device_window.h"
#include "api/zel_apps.h"
#include "core/package_library_path.h"
#include "core/resource_module.h"
#include "platform/module/module.h"
#include "platform/winsock/winsock.h"

namespace orvapiM {
namespace {
constexpr WORD kWinsockVersion = 0x0101;
std::mutex g_firstUseLock;
std::atomic<bool> s_fAppInit{false};
}  // namespace

void RunFirstUseInitialisation() {
  if (s_fAppInit.load()) return;
  std::lock_guard<std::mutex> hold(g_firstUseLock);
  if (s_fAppInit.load()) return;
  HINSTANCE hInstance = GetModuleHandleW(nullptr);
  // A failed load leaves no resource module, which the string loads cope with.
  HMODULE resources = LoadLibraryW(FindResourceLibrary().path.c_str());
  AfxSetResourceHandle(resources);
  ZELAPPS_Init(hInstance, 0);
  RegisteredDeviceMessages();
  WSADATA data{};
  WSAStartup(kWinsockVersion, &data);  // the result does not matter: nothing here needs sockets to work
  s_fAppInit = true;
}

bool FirstUseDone() { return s_fAppInit.load(); }

}  // namespace orvapiM
