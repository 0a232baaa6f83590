// ZELConfig's message-access members: the requests passed through to the SDK, the three
// callbacks and their caller callbacks.
#include "api/map_trampolines.h"
#include "api/trampolines.h"
#include "api/zel_config_internal.h"
#include "api/zel_config_state.h"
#include "core/trace.h"
#include "platform/text/code_page.h"
#include "platform/text/utf.h"
#include "platform/text/wide_string.h"
#include "stack/ms_conversions.h"

namespace orvapiM {
namespace {
constexpr WORD kMessageAccessClass = 0x1132;
constexpr size_t kNameBytes = 248;
constexpr size_t kMaxCallbackText = 64 * 1024;

// A native text of the SDK (UTF-8), bounded.
std::u16string FromNative(const char* text) {
  return text ? zel::text::Utf8ToUtf16(std::string_view(text, zel::text::BoundedLength(text, kMaxCallbackText)))
              : std::u16string();
}
std::u16string FromNative(const char16_t* text) {
  if (!text) return {};
  size_t n = 0;
  while (n < kMaxCallbackText && text[n] != 0) ++n;
  return std::u16string(text, n);
}

bool Passed(OrvRc rc) { return rc == ORV_SUCCESS; }
}  // namespace

ZEL_CONFIG_RETCODE ZELConfig::MAPConnectMessageServer() {
  ZELConfigState& s = *m_state;
  m_dwLastError = SMS_ERROR_CONNECT;
  if (!s.m_porvAPI) return SMS_ERROR_CONNECT;
  BYTE bda[6];
  s.AddressBytes(bda);
  const OrvRc rc = s.m_porvAPI->MAP_ConnectMessageServer(bda, "");
  m_dwExtendedError = rc;
  if (rc != ORV_SUCCESS) return SMS_ERROR_CONNECT;
  m_dwLastError = CONFIG_SUCCESS;
  return CONFIG_SUCCESS;
}

bool ZELConfig::MAPDisconnectMessageServerBDA() {
  ZELConfigState& s = *m_state;
  ZelTrace("+ZELConfig::MAPDisconnectMessageServerBDA");
  if (s.m_porvAPI) {
    BYTE bda[6];
    s.AddressBytes(bda);
    s.m_porvAPI->MAP_DisconnectMessageServerBDA(bda, "");
    s.m_porvAPI->ClearMAPMessageStatusNotifyCallback();
    s.m_porvAPI->ClearMAPReadMessageCompleteCallback();
  }
  ZelTrace("-ZELConfig::MAPDisconnectMessageServer");
  return true;
}

bool ZELConfig::MAPDisconnectMessageServer(std::int32_t lHandle) {
  ZELConfigState& s = *m_state;
  ZelTrace("+ZELConfig::MAPDisconnectMessageServer");
  if (s.m_porvAPI) {
    s.m_porvAPI->MAP_DisconnectMessageServer(lHandle);
    s.m_porvAPI->ClearMAPMessageStatusNotifyCallback();
    s.m_porvAPI->ClearMAPReadMessageCompleteCallback();
  }
  ZelTrace("-ZELConfig::MAPDisconnectMessageServer");
  return true;
}

bool ZELConfig::MAPSetNotification(std::int32_t lHandle, std::int32_t bEnable) {
  ZELConfigState& s = *m_state;
  return s.m_porvAPI && Passed(s.m_porvAPI->MAP_SetNotification(lHandle, bEnable));
}

bool ZELConfig::MAPDownloadMessage(std::int32_t lHandle, std::int32_t bUnread) {
  ZELConfigState& s = *m_state;
  return s.m_porvAPI && Passed(s.m_porvAPI->MAP_DownloadMessage(lHandle, bUnread));
}

bool ZELConfig::MAPReadMessage(std::int32_t lHandle, std::int32_t lIndex) {
  ZELConfigState& s = *m_state;
  return s.m_porvAPI && Passed(s.m_porvAPI->MAP_ReadMessage(lHandle, lIndex));
}

bool ZELConfig::MAPDeleteMessage(std::int32_t lHandle, std::int32_t lIndex, std::int32_t lType, std::int32_t lValue) {
  ZELConfigState& s = *m_state;
  return s.m_porvAPI && Passed(s.m_porvAPI->MAP_DeleteMessage(lHandle, lIndex, lType, lValue));
}

bool ZELConfig::MAPSendMessage(std::int32_t lHandle, const std::u16string& recipient,
                               const std::u16string& textMessage) {
  ZELConfigState& s = *m_state;
  const std::string to = zel::text::WideToAnsi(recipient);
  return s.m_porvAPI && Passed(s.m_porvAPI->MAP_SendMessage(lHandle, to.c_str(), textMessage.c_str()));
}

bool ZELConfig::MAPSetFolder(std::int32_t lHandle, const std::u16string& folder) {
  ZELConfigState& s = *m_state;
  const std::string name = zel::text::WideToAnsi(folder);
  return s.m_porvAPI && Passed(s.m_porvAPI->MAP_SetFolder(lHandle, name.c_str()));
}

std::uint32_t ZELConfig::SetOnMAPMsgNotifyCallback(_onMAPMsgNotifyCallback callback, const UserData& userData) {
  ZELConfigState& s = *m_state;
  ZelTrace("+ZELConfig::SetOnMAPMessageStatusNotifyCallback");
  {
    std::lock_guard<std::mutex> hold(s.m_callbackLock);
    s.m_mapMsgNotify = std::move(callback);
    s.m_mapMsgNotifyUserData = userData;
  }
  if (s.m_porvAPI)
    s.m_porvAPI->SetOnMAPMessageStatusNotifyCallback(&MAPMsgNotifyCallbackExt, IndexAsUserData(s.m_dwInstanceIndex));
  ZelTrace("-ZELConfig::SetOnMAPMessageStatusNotifyCallback");
  return 0;
}

std::uint32_t ZELConfig::SetOnMAPReadMsgCompleteCallback(_onMAPReadMsgCompleteCallback callback,
                                                         const UserData& userData) {
  ZELConfigState& s = *m_state;
  ZelTrace("+ZELConfig::SetOnMAPMessageStatusNotifyCallback");
  {
    std::lock_guard<std::mutex> hold(s.m_callbackLock);
    s.m_mapReadMsgComplete = std::move(callback);
    s.m_mapReadMsgCompleteUserData = userData;
  }
  if (s.m_porvAPI)
    s.m_porvAPI->SetOnMAPReadMessageCompleteCallback(&MAPReadMsgCompleteCallbackExt,
                                                      IndexAsUserData(s.m_dwInstanceIndex));
  ZelTrace("-ZELConfig::SetOnMAPMessageStatusNotifyCallback");
  return 0;
}

void ZELConfig::MAPMsgNotifyCallback(std::int32_t lHandle, std::int32_t lStatus, std::int32_t lValue1,
                                     std::int32_t lValue2, const char* lpSender) {
  ZELConfigState& s = *m_state;
  if (s.ShuttingDown()) return;
  ZelTrace("+ZELConfig::OnMAPMsgNotifyCallback");
  _onMAPMsgNotifyCallback callback;
  UserData userData;
  {
    std::lock_guard<std::mutex> hold(s.m_callbackLock);
    callback = s.m_mapMsgNotify;
    userData = s.m_mapMsgNotifyUserData;
  }
  if (callback) callback(lHandle, lStatus, lValue1, lValue2, FromNative(lpSender), userData);
  ZelTrace("-ZELConfig::OnMAPMsgNotifyCallback");
}

void ZELConfig::MAPReadMsgCompleteCallback(std::int32_t lHandle, std::int32_t lIndex, const char* lpSender,
                                           const char16_t* lpMsg, const char* lpTime, const char* lpName,
                                           std::int32_t lMsgStatus) {
  ZELConfigState& s = *m_state;
  if (s.ShuttingDown()) return;
  ZelTrace("MapmsgNotifyCallback");
  _onMAPReadMsgCompleteCallback callback;
  UserData userData;
  {
    std::lock_guard<std::mutex> hold(s.m_callbackLock);
    callback = s.m_mapReadMsgComplete;
    userData = s.m_mapReadMsgCompleteUserData;
  }
  if (callback)
    callback(lHandle, lIndex, FromNative(lpSender), FromNative(lpMsg), FromNative(lpTime), FromNative(lpName),
             lMsgStatus, userData);
}

// Both fields change under one lock, so MAPStateChangeCallback, which copies them under it, never
// pairs a new callback with old user data.
void ZELConfig::SetOnMAPStatusChangedCallback(_onMAPStateChangeCallback callback, const UserData& userData) {
  std::lock_guard<std::mutex> hold(m_state->m_callbackLock);
  m_state->m_mapStatusChange = std::move(callback);
  m_state->m_mapStatusChangeUserData = userData;
}

// The caller's callback runs before the stored state is refreshed, so getMapServiceState called
// from inside it may still return the earlier value.
void ZELConfig::MAPStateChangeCallback(const std::uint8_t* bda, const std::uint8_t* devClass,
                                       const std::uint8_t* bdName, std::int32_t handle, std::int32_t status) {
  ZELConfigState& s = *m_state;
  if (s.ShuttingDown()) return;
  ZelTrace("+ZELConfig::MapStateChange ");
  const ZEL_ITEM_STATE before = s.m_MapState.load();
  if (s.IsOwnAddress(bda)) {
    BLUETOOTH_ADDRESS address;
    BDAToBthAddr(&address, bda);
    // Packs the three bytes highest first: 0x5A, 0x02, 0x0C give 0x5A020C. A null devClass gives
    // 0.
    const DWORD cod = devClass != nullptr ? (DWORD{devClass[0]} << 16) | (DWORD{devClass[1]} << 8) | devClass[2] : 0;
    const char* name = reinterpret_cast<const char*>(bdName);
    const WString nameText =
        name != nullptr ? zel::text::AnsiToWide(std::string_view(name, zel::text::BoundedLength(name, kNameBytes)))
                        : WString();
    _onMAPStateChangeCallback callback;
    UserData userData;
    {
      // Copied under the lock but called after its release, so the callback may register another
      // one without deadlock.
      std::lock_guard<std::mutex> hold(s.m_callbackLock);
      callback = s.m_mapStatusChange;
      userData = s.m_mapStatusChangeUserData;
    }
    if (callback) callback(address.ullLong, cod, nameText, handle, status, userData);
    // The stack server is asked afresh; the status argument does not decide the state.
    s.m_MapState = QueryServiceState(*this, kMessageAccessClass, kMessageAccessClass, s.m_strMapServiceName);
    // A repeated report that leaves the state unchanged raises nothing, nor does one that arrives
    // before m_fInitialized is set.
    if (s.m_MapState.load() != before && s.m_fInitialized.load()) s.RaiseServiceStatusChange(status);
  }
  ZelTrace("-ZELConfig::MapStateChange");
}

}  // namespace orvapiM
