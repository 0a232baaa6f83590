// ZELConfig's texts and icons: the system Bluetooth control panel's menu texts, a string named
// by an "@library,-id" registry value, and the device icon cache.
#include "api/pim_text.h"
#include "api/zel_config_state.h"
#include "core/trace.h"
#include "desktop/device_icon_path.h"
#include "orvapiM/zel_os_utils.h"
#include "platform/base/win_error.h"
#include "platform/kernel/clock.h"

namespace orvapiM {
namespace {

// The system Bluetooth control panel's menu texts.
std::u16string ControlPanelMenuText(std::int32_t commandId) { return orvOSUtils().GetResourceStringFrombthProps(commandId); }

}  // namespace

std::u16string ZELConfig::GetAddaBluetoothDeviceString() { return ControlPanelMenuText(2141); }
std::u16string ZELConfig::GetShowBluetoothDevicesString() { return ControlPanelMenuText(2142); }
std::u16string ZELConfig::GetOpenBluetoothSettingsString() { return ControlPanelMenuText(2147); }
std::u16string ZELConfig::GetTurnBluetoothAdapterOnString() { return ControlPanelMenuText(2159); }
std::u16string ZELConfig::GetTurnBluetoothAdapterOffString() { return ControlPanelMenuText(2160); }

std::uint32_t ZELConfig::BT_LoadStringFromLibrary(const char16_t* szLibName, const char16_t* szKeyName,
                                                  char16_t* szBuf, std::uint32_t cbBuf) {
  if (szBuf == nullptr || cbBuf == 0) return ERROR_INVALID_PARAMETER;
  // Whatever the lookup finds or misses, the caller never sees an earlier text as the answer.
  szBuf[0] = 0;
  return orvapiM::BT_LoadStringFromLibrary(szLibName, szKeyName, szBuf, cbBuf);
}

std::int32_t ZELConfig::GetDeviceIconIndex() const { return m_state->m_nDeviceIconIndex; }
std::int32_t ZELConfig::GetLocalDeviceIconIndex() const { return m_state->m_nLocalDeviceIconIndex; }

// The first call asks the desktop icon lookup; a failed lookup caches an empty path and index 0.
std::u16string ZELConfig::GetDeviceIconFilename() {
  ZELConfigState& s = *m_state;
  if (!s.m_strDeviceIconPath) {
    BYTE bda[BD_ADDR_LEN];
    s.AddressBytes(bda);
    WString path;
    int index = 0;
    if (!GetDeviceIconPath(bda, path, &index)) {
      path.clear();
      index = 0;
    }
    s.m_strDeviceIconPath = std::move(path);
    s.m_nDeviceIconIndex = index;
  }
  return *s.m_strDeviceIconPath;
}

std::u16string ZELConfig::GetLocalDeviceIconFilename() {
  ZELConfigState& s = *m_state;
  if (!s.m_strLocalDeviceIconPath) {
    const DWORD started = GetTickCount();
    WString path;
    int index = 0;
    if (!GetLocalDeviceIconPath(path, &index)) {
      path.clear();
      index = 0;
    }
    s.m_strLocalDeviceIconPath = std::move(path);
    s.m_nLocalDeviceIconIndex = index;
    ZelTrace("ZELConfig::GetLocalDeviceIconFilename time - %f", (GetTickCount() - started) / 1000.0);
  }
  return *s.m_strLocalDeviceIconPath;
}

}  // namespace orvapiM
