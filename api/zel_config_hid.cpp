// ZELConfig's HID role: the stack server's HID state callback, the connection, the HID object
// that sends keys and mouse movements, keyboard simulation and the record's "PairedAsHID".
#include <mutex>

#include "api/instance_list.h"
#include "api/trampolines.h"
#include "api/zel_config_internal.h"
#include "api/zel_config_state.h"
#include "config/general_settings.h"
#include "core/bt_utils.h"
#include "core/trace.h"
#include "platform/base/win_error.h"

namespace orvapiM {
namespace {

constexpr WORD kHumanInterfaceClass = 0x1124;
constexpr char kHidServiceName[] = "HID Device";

// The instance's HID object when the host is connected; null otherwise.
CZelHidApp* ConnectedHidApp(ZELConfigState& s) { return s.m_bHidConnected.load() ? s.m_pHidApp.get() : nullptr; }

bool ChangePairedAsHid(ZELConfig& config, DWORD value) {
  ZELConfigState& s = ZELConfigAccess::State(config);
  if (s.m_pDevCfg == nullptr) return false;
  if (const DWORD error = s.m_pDevCfg->Read(); error != ERROR_SUCCESS) {
    config.m_dwExtendedError = error;
    return false;
  }
  s.m_pDevCfg->m_dwPairedAsHID = value;
  if (const DWORD error = s.m_pDevCfg->Save(); error != ERROR_SUCCESS) {
    config.m_dwExtendedError = error;
    return false;
  }
  return true;
}

}  // namespace

void ZELConfig::HidDeviceStateChangeCallback(void* pUserData, std::uint8_t* bda, std::uint32_t status,
                                             std::int64_t llInterruptChannel) {
  ZelTrace("HidDeviceStateChangeCallback");
  InstancePin pin = ConfigList().Pin(IndexFromUserData(pUserData));
  if (!pin) return;
  ZELConfigState& s = *pin->m_state;
  if (s.m_fShutdown.load()) {
    ZelTrace("m_fShutdown");
    return;
  }
  if (!s.IsOwnAddress(bda)) {
    ZelTrace("different bda");
    return;
  }
  const bool connected = status == ORV_SUCCESS;
  {
    // The state and the channel change together; the caller's callback runs after the lock is
    // released, so that it may do anything, Uninitialize another instance included.
    std::lock_guard<std::mutex> hold(s.m_hidLock);
    if (connected) {
      ZelTrace("HID connected %d, %lli", status, static_cast<long long>(llInterruptChannel));
      s.m_llHidInterruptChannel = llInterruptChannel;
      if (s.m_pHidApp != nullptr) s.m_pHidApp->m_channel_handle = llInterruptChannel;
    } else {
      ZelTrace("HID disconnected");
      s.m_llHidInterruptChannel = 0;
    }
    s.m_bHidConnected = connected;
  }
  _OnHidConnectDisconnectCallback callback;
  UserData userData;
  {
    std::lock_guard<std::mutex> callbacks(s.m_callbackLock);
    callback = s.m_HidConnectDisconnectCallback;
    userData = s.m_HidConnectDisconnectData;
  }
  if (callback) callback(connected, userData);
}

void ZELConfig::SetOnHidDeviceConnectDisconnectCallback(_OnHidConnectDisconnectCallback callback,
                                                        const UserData& userData) {
  std::lock_guard<std::mutex> hold(m_state->m_callbackLock);
  m_state->m_HidConnectDisconnectCallback = std::move(callback);
  m_state->m_HidConnectDisconnectData = userData;
}

bool ZELConfig::IsHidServiceConnected(bool bAnyDevice) {
  ZELConfigState& s = *m_state;
  if (s.m_porvAPI == nullptr) {
    m_dwExtendedError = ORV_ERROR_NOT_CONNECTED;
    return false;
  }
  BYTE bda[BD_ADDR_LEN];
  s.AddressBytes(bda);
  GUID guid;
  CBtUtils::MapUuidToGuid(UINT32{kHumanInterfaceClass}, &guid);
  DWORD state = 0;
  DWORD handle = 0;
  const OrvRc rc =
      s.m_porvAPI->GapGetServiceState(bAnyDevice ? ORV_ANY_DEVICE : bda, guid, kHidServiceName, &state, &handle);
  return rc == ORV_SUCCESS && state == ORV_APP_STATE_CONNECTED;
}

void ZELConfig::HidInitialize() {
  ZELConfigState& s = *m_state;
  std::lock_guard<std::mutex> hold(s.m_hidLock);
  if (s.m_pHidApp != nullptr) return;
  ZelTrace("+ZELConfig::HidInitialize");
  s.m_pHidApp = std::make_unique<CZelHidApp>();
  // A connection reported before the object existed gives it its channel now.
  if (s.m_llHidInterruptChannel != 0) {
    s.m_pHidApp->m_channel_handle = s.m_llHidInterruptChannel;
    ZelTrace("m_channel_handle %d", static_cast<int>(s.m_llHidInterruptChannel));
  }
}

bool ZELConfig::ConnectHid() {
  ZELConfigState& s = *m_state;
  if (s.m_pHidApp == nullptr) return false;
  if (s.m_bHidConnected.load()) {
    ZelTrace("Already connected");
    return true;
  }
  ZelTrace("ZELConfig::ConnectHid");
  if (s.m_porvAPI == nullptr) {
    m_dwExtendedError = ORV_ERROR_NOT_CONNECTED;
    return false;
  }
  BYTE bda[BD_ADDR_LEN];
  s.AddressBytes(bda);
  const OrvRc rc = s.m_porvAPI->HidDeviceConnect(bda);
  m_dwExtendedError = rc;
  return rc == ORV_SUCCESS;
}

void ZELConfig::DisconnectHid() {
  ZELConfigState& s = *m_state;
  if (s.m_pHidApp != nullptr) {
    if (s.m_bHidConnected.load()) {
      if (s.m_porvAPI != nullptr) {
        BYTE bda[BD_ADDR_LEN];
        s.AddressBytes(bda);
        m_dwExtendedError = s.m_porvAPI->HidDeviceDisonnect(bda);
        s.m_bHidConnected = false;
      } else {
        m_dwExtendedError = ORV_ERROR_NOT_CONNECTED;
      }
    }
    CZelHidApp::CloseZelAmpflHandle();
  }
  ZelTrace("-ZELConfig::DisconnectHid");
}

void ZELConfig::HidUninitialize() {
  ZELConfigState& s = *m_state;
  if (s.m_pHidApp == nullptr) return;
  ZelTrace("+ZELConfig::HidUninitialize");
  DisconnectHid();
  std::unique_ptr<CZelHidApp> app;
  {
    std::lock_guard<std::mutex> hold(s.m_hidLock);
    app = std::move(s.m_pHidApp);
  }
}

void ZELConfig::SendChar(std::uint8_t ch, bool bSendVirtKeys, bool bNeedsShift) {
  if (CZelHidApp* app = ConnectedHidApp(*m_state))
    app->SendChar(ch, bSendVirtKeys, bNeedsShift);
  else
    ZelTrace("+ZELConfig::NO SendChar");
}

bool ZELConfig::SendAltKey(bool bAltDown, std::uint8_t ch, bool bKeyDown) {
  if (CZelHidApp* app = ConnectedHidApp(*m_state)) return app->SendAltKey(bAltDown, ch, bKeyDown);
  ZelTrace("+ZELConfig::NO SendAltKey");
  return false;
}

bool ZELConfig::SendWindowsKey(bool bWinDown, std::uint8_t ch, bool bKeyDown) {
  // The HID object's answer: an unmapped key or a failed write sent nothing.
  if (CZelHidApp* app = ConnectedHidApp(*m_state)) return app->SendWindowsKey(bWinDown, ch, bKeyDown);
  ZelTrace("+ZELConfig::NO SendWindowsKey");
  return false;
}

void ZELConfig::SendMouse(std::uint8_t button_state, std::uint8_t dx, std::uint8_t dy, std::uint8_t dw) {
  if (IsPeeriOS()) return;
  if (CZelHidApp* app = ConnectedHidApp(*m_state))
    app->SendMouse(button_state, dx, dy, dw);
  else
    ZelTrace("+NO SendMouse");
}

bool ZELConfig::SetAsKeyboard() { return CZelHidApp::SetBeKeyboard(); }

void ZELConfig::UnsetKeyboard() { CZelHidApp::CloseZelAmpflHandle(); }

std::uint32_t ZELConfig::IsPairedAsHid() {
  ZELConfigState& s = *m_state;
  if (s.m_pDevCfg == nullptr) return 0;
  if (const DWORD error = s.m_pDevCfg->Read(); error != ERROR_SUCCESS) {
    m_dwExtendedError = error;
    return 0;
  }
  return s.m_pDevCfg->m_dwPairedAsHID;
}

bool ZELConfig::SetPairAsHid() {
  ZelTrace("+ZELConfig::SetPairAsHid");
  return ChangePairedAsHid(*this, 1);
}

bool ZELConfig::UnsetPairAsHid() {
  ZelTrace("+ZELConfig::UnsetPairAsHid");
  return ChangePairedAsHid(*this, 0);
}

bool ZELConfig::IsHidDeviceAllowed() {
  CBTGeneralCfg general;
  general.SetBaseKey(HKEY_LOCAL_MACHINE);
  general.Read();  // unreadable: the default, allowed
  return general.m_dwEnableHIDDevice != 0;
}

void ZELConfig::OnCtrlShiftOneCallback() {
  _OnCtrlShiftOneCallback callback;
  {
    std::lock_guard<std::mutex> hold(m_state->m_callbackLock);
    callback = m_state->m_CtrlShiftOneCallback;
  }
  if (callback) callback();
}

}  // namespace orvapiM
