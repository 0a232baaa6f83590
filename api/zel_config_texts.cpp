// ZELConfig's texts and icons: the system Bluetooth control panel's menu texts, a string named
// by an "@library,-id" registry value, and the device icon cache.
#include <algorithm>
#include <vector>

#include "api/menu_template.h"
#include "api/pim_text.h"
#include "api/zel_config_state.h"
#include "core/trace.h"
#include "platform/base/win_error.h"
#include "platform/kernel/clock.h"
#include "platform/module/module.h"
#include "platform/module/resource.h"

namespace orvapiM {
namespace {

constexpr UINT kControlPanelMenu = 2140;
constexpr UINT kMenuResourceType = 4;

// The menu's item text with every "&" removed; empty when the control panel or the item is
// missing.
std::u16string ControlPanelMenuText(WORD commandId) {
  const HMODULE module = LoadLibraryExW(u"bthprops.cpl", nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module == nullptr) return {};
  std::u16string text;
  const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(kControlPanelMenu), MAKEINTRESOURCEW(kMenuResourceType));
  const HGLOBAL loaded = found != nullptr ? LoadResource(module, found) : nullptr;
  const auto* bytes = loaded != nullptr ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
  if (bytes != nullptr) {
    if (auto item = FirstPopupItemText({bytes, SizeofResource(module, found)}, commandId)) text = std::move(*item);
  }
  FreeLibrary(module);
  std::erase(text, u'&');
  return text;
}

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

// The desktop icon code that finds a device's icon file is not part of this library yet: the
// lookup counts as failed, and the cache holds what a failure leaves, an empty path and index 0.
std::u16string ZELConfig::GetDeviceIconFilename() {
  ZELConfigState& s = *m_state;
  if (!s.m_strDeviceIconPath) {
    s.m_strDeviceIconPath = std::u16string();
    s.m_nDeviceIconIndex = 0;
  }
  return *s.m_strDeviceIconPath;
}

std::u16string ZELConfig::GetLocalDeviceIconFilename() {
  ZELConfigState& s = *m_state;
  if (!s.m_strLocalDeviceIconPath) {
    const DWORD started = GetTickCount();
    s.m_strLocalDeviceIconPath = std::u16string();
    s.m_nLocalDeviceIconIndex = 0;
    ZelTrace("ZELConfig::GetLocalDeviceIconFilename time - %f", (GetTickCount() - started) / 1000.0);
  }
  return *s.m_strLocalDeviceIconPath;
}

}  // namespace orvapiM
