// ZELConfig's synchronisation members: StartPIMSync and AbortPIMSync over the instance's SDK
// object, the four caller callbacks and the members their SDK callbacks reach.
#include "api/pim_trampolines.h"
#include "api/trampolines.h"
#include "api/zel_config_state.h"
#include "core/bt_utils.h"
#include "core/trace.h"
#include "stack/sdp_discovery.h"

namespace orvapiM {
namespace {

constexpr DWORD kServiceNameBytes = 256;

// The name the device's record gives the class; false when it has no such record.
bool ServiceName(const BYTE* bda, WORD uuid, char (&name)[kServiceNameBytes]) {
  DWORD length = kServiceNameBytes;
  return MsGetServiceNameFromSDP(bda, uuid, name, &length) != FALSE;
}

}  // namespace

ZEL_CONFIG_RETCODE ZELConfig::StartPIMSync(bool fSyncNotes, bool fSyncContact, bool fSyncEmail, bool fSyncCalendar) {
  ZelTrace("+ZELConfig::StartPIMSync");
  ZELConfigState& s = *m_state;
  if (s.m_porvAPI == nullptr) {
    m_dwLastError = SYNC_ERROR_START_SYNC;
    ZelTrace("-ZELConfig::StartPIMSync");
    return SYNC_ERROR_START_SYNC;
  }
  BYTE bda[BD_ADDR_LEN];
  s.AddressBytes(bda);
  char name[kServiceNameBytes] = {};
  WORD service = ORV_IRMC_SYNC_UUID16;
  if (!ServiceName(bda, ORV_IRMC_SYNC_UUID16, name) && ServiceName(bda, ORV_IRMC_SYNC_COMMAND_UUID16, name))
    service = ORV_IRMC_SYNC_COMMAND_UUID16;
  const DWORD types = (fSyncNotes ? ORV_SYNC_NOTES : 0) | (fSyncContact ? ORV_SYNC_CONTACTS : 0) |
                      (fSyncEmail ? ORV_SYNC_EMAIL : 0) | (fSyncCalendar ? ORV_SYNC_CALENDAR : 0);
  GUID guid{};
  CBtUtils::MapUuidToGuid(service, &guid);
  COrvAPI& api = *s.m_porvAPI;
  void* userData = IndexAsUserData(s.m_dwInstanceIndex);
  api.SetOnSyncProgressCallback(SyncProgressCallbackExt, userData);
  api.SetOnSyncSynchronizeCallback(SyncSynchronizeCallbackExt, userData);
  api.SetOnSyncAbortCallback(SyncAbortCallbackExt, userData);
  api.SetOnSyncObjectCallback(SyncObjectCallbackExt, userData);
  const OrvRc rc = api.SyncSynchronize(bda, guid, name, types);
  m_dwExtendedError = rc;
  ZEL_CONFIG_RETCODE result = CONFIG_SUCCESS;
  if (rc != ORV_SUCCESS) {
    ZelTraceErr("ZELConfig::StartPIMSync SynchSynchronize failed 0x%x", rc);
    if (rc == ORV_ERROR_SYNC_BUSY) {
      ZelTraceErr("ZELConfig::StartPIMSync SynchSynchronize failed:  Already started");
      result = SYNC_ERROR_SYNC_BUSY;
    } else {
      ZelTraceErr("ZELConfig::StartPIMSync SynchSynchronize failed:  Can't start sync");
      m_dwLastError = SYNC_ERROR_START_SYNC;
      result = SYNC_ERROR_START_SYNC;
    }
  }
  ZelTrace("-ZELConfig::StartPIMSync");
  return result;
}

ZEL_CONFIG_RETCODE ZELConfig::AbortPIMSync() {
  ZelTrace("+ZELConfig::AbortPIMSync");
  if (m_state->m_porvAPI != nullptr) m_state->m_porvAPI->SyncAbort();
  ZelTrace("-ZELConfig::AbortPIMSync");
  return CONFIG_SUCCESS;
}

#define ZEL_SYNC_SETTER(Member, callbackField, userDataField, Type)              \
  ZEL_CONFIG_RETCODE ZELConfig::Member(Type callback, const UserData& userData) { \
    ZelTrace("+ZELConfig::" #Member);                                            \
    {                                                                            \
      std::lock_guard<std::mutex> hold(m_state->m_callbackLock);                 \
      m_state->callbackField = std::move(callback);                              \
      m_state->userDataField = userData;                                         \
    }                                                                            \
    ZelTrace("-ZELConfig::" #Member);                                            \
    return CONFIG_SUCCESS;                                                       \
  }

ZEL_SYNC_SETTER(SetOnSyncProgressCallback, m_syncProgressCallback, m_syncuserData, _onSyncProgressCallback)
ZEL_SYNC_SETTER(SetOnSyncSynchronizeCallback, m_syncSynchronizeCallback, m_syncSynchronizeuserData,
                _onSyncSynchronizeCallback)
ZEL_SYNC_SETTER(SetOnSyncAbortCallback, m_syncAbortCallback, m_syncAbortUserData, _onSyncAbortCallback)
ZEL_SYNC_SETTER(SetOnSyncObjectCallback, m_syncObjectCallback, m_syncObjectUserData, _onSyncObjectCallback)

#undef ZEL_SYNC_SETTER

namespace {
// The callback and its user data as they are now, when the instance is armed.
template <class Callback>
bool Armed(ZELConfigState& s, const Callback& field, const UserData& data, Callback* callback, UserData* userData) {
  if (!s.m_fInitialized) return false;
  std::lock_guard<std::mutex> hold(s.m_callbackLock);
  *callback = field;
  *userData = data;
  return static_cast<bool>(*callback);
}

// The end of a synchronisation: its progress, abort and synchronize registrations go.
void ClearEndedSync(ZELConfigState& s) {
  if (s.m_porvAPI == nullptr) return;
  s.m_porvAPI->ClearSyncProgressCallback();
  s.m_porvAPI->ClearSyncAbortCallback();
  s.m_porvAPI->ClearSyncSynchronizeCallback();
}
}  // namespace

void ZELConfig::OnSyncProgressCallback(const std::uint8_t*, std::int32_t lDataType, std::int32_t lCurrent,
                                       std::int32_t lTotal, std::int32_t lError) {
  ZELConfigState& s = *m_state;
  if (s.ShuttingDown()) return;
  _onSyncProgressCallback callback;
  UserData userData;
  if (Armed(s, s.m_syncProgressCallback, s.m_syncuserData, &callback, &userData))
    callback(s.m_myBDA.load(), lDataType, lCurrent, lTotal, lError, userData);
}

void ZELConfig::OnSyncSynchronizeCallback(const std::uint8_t*, std::int32_t lError) {
  ZELConfigState& s = *m_state;
  if (s.ShuttingDown()) return;
  _onSyncSynchronizeCallback callback;
  UserData userData;
  if (Armed(s, s.m_syncSynchronizeCallback, s.m_syncSynchronizeuserData, &callback, &userData))
    callback(s.m_myBDA.load(), lError, userData);
  if (s.m_fInitialized) ClearEndedSync(s);
}

void ZELConfig::OnSyncAbortCallback(std::int32_t lError) {
  ZELConfigState& s = *m_state;
  if (s.ShuttingDown()) return;
  _onSyncAbortCallback callback;
  UserData userData;
  if (Armed(s, s.m_syncAbortCallback, s.m_syncAbortUserData, &callback, &userData))
    callback(s.m_myBDA.load(), lError, userData);
  if (s.m_fInitialized) ClearEndedSync(s);
}

void ZELConfig::OnSyncObjectCallback(std::int32_t lDataType, std::int32_t lAction, const char16_t* pszName) {
  ZELConfigState& s = *m_state;
  if (s.ShuttingDown()) return;
  _onSyncObjectCallback callback;
  UserData userData;
  if (Armed(s, s.m_syncObjectCallback, s.m_syncObjectUserData, &callback, &userData))
    callback(s.m_myBDA.load(), lDataType, lAction, pszName != nullptr ? std::u16string(pszName) : std::u16string(),
             userData);
}

}  // namespace orvapiM
