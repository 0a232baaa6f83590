// COrvAPI's message-access requests and callbacks over the world's phones (sim/stack_server_map.h).
#include <string>

#include "package/sdk/orv_api_impl.h"
#include "package/sdk/orv_conversions.h"
#include "platform/base/win_error.h"
#include "platform/registry/registry.h"
#include "platform/text/format.h"
#include "platform/text/utf.h"
#include "sim/stack_server_map.h"

using namespace zel::package::sdk;
using Kind = sim::StackEventKind;

namespace {
constexpr size_t kMaxTextInput = 64 * 1024;

bool BoundedNarrow(const char* s, std::string* out) {
  if (s == nullptr) return false;
  size_t n = 0;
  while (n <= kMaxTextInput && s[n] != 0) ++n;
  if (n > kMaxTextInput) return false;
  out->assign(s, n);
  return true;
}

// What the phone answered about SMS, where the package's programs read it.
void RecordSmsSupport(const BD_ADDR bda, DWORD value) {
  if (value == 0) return;
  const WString key = zel::text::FormatW(u"Software\\Veltrix\\BTConfig\\Devices\\%02x:%02x:%02x:%02x:%02x:%02x", bda[0],
                                         bda[1], bda[2], bda[3], bda[4], bda[5]);
  HKEY hKey = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &hKey, nullptr) !=
      ERROR_SUCCESS)
    return;
  RegSetValueExW(hKey, u"SmsSupported", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(hKey);
}
}  // namespace

OrvRc COrvAPI::MAP_ConnectMessageServer(const BD_ADDR bda, const char* pszServiceName) {
  (void)pszServiceName;  // a phone has one message-access server here
  if (!bda) return ORV_ERROR_INVALID_PARAMETER;
  std::uint32_t handle = 0;
  const OrvRc rc = sim::TheMapServer().Connect(m_impl->Session(), ToSimAddress(bda), &handle);
  if (rc == ORV_SUCCESS) RecordSmsSupport(bda, sim::TheMapServer().SmsSupported(ToSimAddress(bda)));
  return rc;
}

OrvRc COrvAPI::MAP_DisconnectMessageServerBDA(const BD_ADDR bda, const char* pszServiceName) {
  (void)pszServiceName;
  if (!bda) return ORV_ERROR_INVALID_PARAMETER;
  return sim::TheMapServer().DisconnectBda(m_impl->Session(), ToSimAddress(bda));
}

OrvRc COrvAPI::MAP_DisconnectMessageServer(LONG lHandle) {
  return sim::TheMapServer().Disconnect(m_impl->Session(), static_cast<std::uint32_t>(lHandle));
}

OrvRc COrvAPI::MAP_SetNotification(LONG lHandle, LONG bEnable) {
  return sim::TheMapServer().SetNotification(m_impl->Session(), static_cast<std::uint32_t>(lHandle), bEnable != 0);
}

OrvRc COrvAPI::MAP_DownloadMessage(LONG lHandle, LONG bUnread) {
  return sim::TheMapServer().Download(m_impl->Session(), static_cast<std::uint32_t>(lHandle), bUnread != 0);
}

OrvRc COrvAPI::MAP_ReadMessage(LONG lHandle, LONG lIndex) {
  return sim::TheMapServer().Read(m_impl->Session(), static_cast<std::uint32_t>(lHandle), lIndex);
}

OrvRc COrvAPI::MAP_DeleteMessage(LONG lHandle, LONG lIndex, LONG lType, LONG lValue) {
  return sim::TheMapServer().Delete(m_impl->Session(), static_cast<std::uint32_t>(lHandle), lIndex, lType, lValue);
}

OrvRc COrvAPI::MAP_SendMessage(LONG lHandle, const char* pszRecipient, LPCWSTR pszMessage) {
  std::string recipient;
  if (!BoundedNarrow(pszRecipient, &recipient) || pszMessage == nullptr) return ORV_ERROR_INVALID_PARAMETER;
  const std::u16string_view message(pszMessage, zel::text::WideLength(pszMessage));
  if (message.size() > kMaxTextInput) return ORV_ERROR_INVALID_PARAMETER;
  return sim::TheMapServer().Send(m_impl->Session(), static_cast<std::uint32_t>(lHandle), recipient,
                                  zel::text::Utf16ToUtf8(message));
}

OrvRc COrvAPI::MAP_SetFolder(LONG lHandle, const char* pszFolder) {
  std::string folder;
  if (!BoundedNarrow(pszFolder, &folder)) return ORV_ERROR_INVALID_PARAMETER;
  return sim::TheMapServer().SetFolder(m_impl->Session(), static_cast<std::uint32_t>(lHandle), folder);
}

OrvRc COrvAPI::SetOnMAPMessageStatusNotifyCallback(tORV_MAP_MSG_NOTIFY_CB pfn, void* pUserData) {
  return m_impl->SetCallback(Kind::MapMessageNotify, pfn != nullptr, pUserData, [pfn, pUserData](const auto& e) {
    pfn(pUserData, static_cast<LONG>(e.handle), static_cast<LONG>(e.status), static_cast<LONG>(e.bytesDone),
        static_cast<LONG>(e.bytesTotal), e.deviceName.c_str());
  });
}
OrvRc COrvAPI::ClearMAPMessageStatusNotifyCallback() { return m_impl->ClearCallback(Kind::MapMessageNotify); }

OrvRc COrvAPI::SetOnMAPReadMessageCompleteCallback(tORV_MAP_READ_COMPLETE_CB pfn, void* pUserData) {
  return m_impl->SetCallback(Kind::MapReadComplete, pfn != nullptr, pUserData, [pfn, pUserData](const auto& e) {
    pfn(pUserData, static_cast<LONG>(e.handle), static_cast<LONG>(e.bytesDone), e.deviceName.c_str(), e.text.c_str(),
        e.service.connectionData.c_str(), e.service.name.c_str(), static_cast<LONG>(e.status));
  });
}
OrvRc COrvAPI::ClearMAPReadMessageCompleteCallback() { return m_impl->ClearCallback(Kind::MapReadComplete); }
