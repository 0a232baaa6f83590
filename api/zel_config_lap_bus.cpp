// ZELConfig's LAN access (PAN) connect and disconnect and its ActiveSync members over the
// package's serial bus service, with the bus response callback and the device-center program.
#include "api/instance_list.h"
#include "api/service_pipes.h"
#include "api/trampolines.h"
#include "api/zel_config_internal.h"
#include "api/zel_config_state.h"
#include "core/bt_utils.h"
#include "core/trace.h"
#include "package/sdk/orv_api_lap_bus.h"
#include "package/tray/tray_window.h"
#include "platform/base/win_error.h"
#include "platform/kernel/sync.h"
#include "platform/process/process.h"
#include "platform/registry/registry.h"
#include "platform/text/wide_string.h"
#include "platform/window/message_queue.h"
#include "platform/window/window.h"

namespace orvapiM {
namespace {

constexpr WORD kPanu = 0x1115;
constexpr WORD kNap = 0x1116;
constexpr DWORD kBusAnswerWaitMs = 15'000;
constexpr int kWindowSearches = 15;
constexpr DWORD kWindowSearchPauseMs = 2'000;
constexpr LPARAM kActiveSyncWaitText = 9208;
constexpr DWORD kBluetoothConnectType = 0x02;
constexpr DWORD kSerialPortChars = 16;
constexpr char16_t kCeServicesKey[] = u"SOFTWARE\\Microsoft\\Windows CE Services";
constexpr char16_t kCeServicesServicesKey[] = u"SOFTWARE\\Microsoft\\Windows CE Services\\Services";
constexpr char16_t kDeviceCenterProgram[] = u"wmdc.exe";
constexpr char16_t kDeviceCenterWindowClass[] = u"WindowsForms10.Window.8.app.0.21af1a5";

void BUSResponseCallbackExt(void* pUserData, BD_ADDR bda, DWORD dwResponse) {
  if (InstancePin pin = ConfigList().Pin(IndexFromUserData(pUserData))) pin->BUSResponseCallback(bda, dwResponse);
}

void PostToTrayWindow(UINT message, WPARAM wParam, LPARAM lParam) {
  if (const HWND tray = FindWindowW(nullptr, zel::package::ZEL_TRAY_WINDOW_TITLE)) PostMessageW(tray, message, wParam, lParam);
}

// Whether a top-level window of the device center's class exists now.
bool DeviceCenterWindowFound() {
  bool found = false;
  EnumWindows(
      [](HWND hwnd, LPARAM lParam) -> BOOL {
        WCHAR name[MAX_PATH] = {};
        if (GetClassNameW(hwnd, name, MAX_PATH) > 0 && _wcsicmp(name, kDeviceCenterWindowClass) == 0) {
          *reinterpret_cast<bool*>(lParam) = true;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

void TerminateDeviceCenter() {
  if (const HANDLE process = CBtUtils::OpenProcessByName(kDeviceCenterProgram, PROCESS_TERMINATE)) {
    TerminateProcess(process, 0);
    CloseHandle(process);
  }
}

}  // namespace

ZEL_CONFIG_RETCODE ZELConfig::ConnectLAP() {
  ZelTrace("+ZELConfig::ConnectLAP");
  ZELConfigState& s = *m_state;
  if (s.m_lapState.load() != ZEL_ITEM_STATE_DISCONNECTED) {
    ZelTrace("ZELConfig::ConnectLAP - We are not in disconnected state.  Connect not allowed");
    return CONFIG_SUCCESS;
  }
  WORD serviceClass = 0;
  if (s.m_fIsPANInstalled) {
    serviceClass = kPanu;
  } else if (s.m_fIsNAPInstalled) {
    serviceClass = kNap;
  } else {
    ZelTrace("ZELConfig::ConnectLAP - no supported service");
    return LAP_ERROR_CONNECT;
  }
  GUID service{};
  ToGUID(&service, GuidOfClass(serviceClass));
  BYTE bda[BD_ADDR_LEN];
  s.AddressBytes(bda);
  char name[ORV_SERVICE_NAME_LEN] = {};
  // Connecting before the request: the stack's state callback may come before it returns.
  s.m_lapState = ZEL_ITEM_STATE_CONNECTING;
  const OrvRc rc = s.m_porvAPI ? s.m_porvAPI->LapCreateConnection(bda, service, name, 0) : ORV_ERROR_NOT_CONNECTED;
  std::int32_t status = 0;
  if (rc != ORV_SUCCESS) {
    s.m_lapState = ZEL_ITEM_STATE_DISCONNECTED;
    m_dwLastError = LAP_ERROR_CONNECT;
    m_dwExtendedError = rc;
    status = -1;
  }
  s.RaiseServiceStatusChange(status);
  ZelTrace("-ZELConfig::ConnectLAP");
  return rc == ORV_SUCCESS ? CONFIG_SUCCESS : LAP_ERROR_CONNECT;
}

ZEL_CONFIG_RETCODE ZELConfig::DisconnectLAP() {
  ZelTrace("+ZELConfig::DisconnectLAP");
  ZELConfigState& s = *m_state;
  if (s.m_lapState.load() != ZEL_ITEM_STATE_CONNECTED) {
    ZelTrace("-ZELConfig::DisconnectLAP");
    return CONFIG_SUCCESS;
  }
  BYTE bda[BD_ADDR_LEN];
  s.AddressBytes(bda);
  s.m_lapState = ZEL_ITEM_STATE_DISCONNECTING;
  const OrvRc rc = s.m_porvAPI ? s.m_porvAPI->LapDisconnect(bda) : ORV_ERROR_NOT_CONNECTED;
  if (rc != ORV_SUCCESS) {
    s.m_lapState = ZEL_ITEM_STATE_DISCONNECTED;
    m_dwExtendedError = rc;
  }
  s.RaiseServiceStatusChange(0);
  ZelTrace("-ZELConfig::DisconnectLAP");
  return rc == ORV_SUCCESS ? CONFIG_SUCCESS : LAP_ERROR_DISCONNECT;
}

ZEL_ITEM_STATE ZELConfig::getLAPServiceState() {
  ZelTrace("+ZELConfig::getLAPServiceState");
  ZELConfigState& s = *m_state;
  s.m_lapState = GetServiceState(GuidOfClass(kPanu), s.m_uuidPANService, s.m_strPANServiceName);
  ZelTrace("-ZELConfig::getLAPServiceState");
  return s.m_lapState.load();
}

bool ZELConfig::IsBUSSupported(std::uint32_t* features) {
  ZELConfigState& s = *m_state;
  BYTE bda[BD_ADDR_LEN];
  s.AddressBytes(bda);
  BOOL supported = FALSE;
  DWORD bits = 0;
  if (!s.m_porvAPI || s.m_porvAPI->BusGetSupportedFeatures(bda, &supported, &bits) != ORV_SUCCESS) supported = FALSE;
  if (features != nullptr) *features = bits;
  return supported != FALSE;
}

bool ZELConfig::IsBUSActiveSyncSupported() {
  std::uint32_t features = 0;
  if (IsBUSSupported(&features) && (features & ORV_BUS_FEATURE_ACTIVESYNC) != 0) return true;
  ZelTrace("ZELConfig::  BUS ActiveSync is not supported ");
  return false;
}

bool ZELConfig::IsActiveSyncInstalled() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kCeServicesServicesKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

void ZELConfig::SetActiveSyncComPort() {
  ZelTrace("+ZELConfig::SetActiveSyncComPort");
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kCeServicesKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
    ZelTrace("-ZELConfig::SetActiveSyncComPort");
    return;
  }
  DWORD allowed = 0;
  DWORD size = sizeof allowed;
  DWORD type = 0;
  if (RegQueryValueExW(key, u"ConnectTypesAllowed", nullptr, &type, reinterpret_cast<BYTE*>(&allowed), &size) !=
          ERROR_SUCCESS ||
      type != REG_DWORD)
    allowed = 0;
  WCHAR port[kSerialPortChars + 1] = {};
  size = kSerialPortChars * sizeof(WCHAR);
  if (RegQueryValueExW(key, u"SerialPort", nullptr, &type, reinterpret_cast<BYTE*>(port), &size) != ERROR_SUCCESS ||
      type != REG_SZ)
    port[0] = u'\0';
  if ((allowed & kBluetoothConnectType) == 0 || _wcsicmp(port, u"Bluetooth") != 0) {
    TerminateDeviceCenter();
    BTInsServiceControl(kInstallControlActiveSyncPort, static_cast<BYTE>(0));
    WCHAR folder[MAX_PATH + 1] = {};
    size = MAX_PATH * sizeof(WCHAR);
    if (RegQueryValueExW(key, u"InstalledDir", nullptr, &type, reinterpret_cast<BYTE*>(folder), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
      folder[0] = u'\0';
    const std::u16string program = std::u16string(folder) + u"\\" + kDeviceCenterProgram;
    CBtUtils::RunExeAndWait(program.c_str(), nullptr, 0, nullptr);
  }
  RegCloseKey(key);
  ZelTrace("-ZELConfig::SetActiveSyncComPort");
}

ZEL_CONFIG_RETCODE ZELConfig::BUSStartActiveSync() {
  ZelTrace("+ZELConfig::BUSStartActiveSync");
  ZELConfigState& s = *m_state;
  ZEL_CONFIG_RETCODE result = FEATURE_NOT_SUPPORTED;
  PostToTrayWindow(zel::package::WM_ZELTRAY_SHOW_WAIT_DIALOG, 0, kActiveSyncWaitText);
  const HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (event != nullptr && s.m_porvAPI) {
    {
      std::lock_guard<std::mutex> hold(s.m_busEventLock);
      s.m_nBusResponse = 1;
      s.m_hEventBusActiveSync = event;
    }
    BYTE bda[BD_ADDR_LEN];
    s.AddressBytes(bda);
    s.m_porvAPI->SetOnBusResponseCallback(BUSResponseCallbackExt, IndexAsUserData(s.m_dwInstanceIndex));
    if (s.m_porvAPI->BusStartActiveSync(bda) == ORV_SUCCESS &&
        WaitForSingleObject(event, kBusAnswerWaitMs) == WAIT_OBJECT_0 && s.m_nBusResponse.load() == 0)
      result = CONFIG_SUCCESS;
    s.m_porvAPI->ClearBusResponseCallback();
  }
  if (event != nullptr) {
    std::lock_guard<std::mutex> hold(s.m_busEventLock);
    s.m_hEventBusActiveSync = nullptr;
    CloseHandle(event);
  }
  if (result == CONFIG_SUCCESS) {
    for (int search = 0; search < kWindowSearches; ++search) {
      Sleep(kWindowSearchPauseMs);
      if (DeviceCenterWindowFound()) break;
    }
  }
  PostToTrayWindow(zel::package::WM_ZELTRAY_CLOSE_WAIT_DIALOG, 0, 0);
  m_dwLastError = result;
  ZelTrace("-ZELConfig::BUSStartActiveSync");
  return result;
}

void ZELConfig::BUSResponseCallback(const std::uint8_t*, std::uint32_t response) {
  ZELConfigState& s = *m_state;
  if (s.m_fShutdown.load()) return;
  std::lock_guard<std::mutex> hold(s.m_busEventLock);
  s.m_nBusResponse = response;
  if (s.m_hEventBusActiveSync != nullptr) SetEvent(s.m_hEventBusActiveSync);
}

ZEL_CONFIG_RETCODE ZELConfig::BUSStopActiveSync() {
  ZelTrace("+ZELConfig::BUSStopActiveSync");
  ZELConfigState& s = *m_state;
  BYTE bda[BD_ADDR_LEN];
  s.AddressBytes(bda);
  if (s.m_porvAPI) s.m_porvAPI->BusStopActiveSync(bda);
  ZelTrace("-ZELConfig::BUSStopActiveSync");
  return CONFIG_SUCCESS;
}

}  // namespace orvapiM
