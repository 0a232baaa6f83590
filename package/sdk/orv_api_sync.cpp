// COrvAPI's IrMC synchronisation, backup and object-push requests and callbacks over the
// world's simulated phones; answers come as the session's events, on its delivery thread.
#include <algorithm>
#include <string>

#include "package/sdk/orv_api_impl.h"
#include "package/sdk/orv_conversions.h"
#include "platform/base/win_error.h"
#include "platform/file/path_map.h"
#include "sim/pim_phone.h"

using namespace zel::package::sdk;
using Kind = sim::StackEventKind;

// Result codes of the phone server and the statuses in its events reach the caller unchanged, so
// both sets of numbers must agree. A change on one side alone stops the build here.
static_assert(ORV_ERROR_SYNC_BUSY == sim::kSyncBusy);
static_assert(ORV_ERROR_SYNC_NOT_RUNNING == sim::kSyncNotRunning);
static_assert(ORV_ERROR_SYNC_ABORTED == sim::kSyncAborted);
static_assert(ORV_SYNC_BACKUP_COMPLETE == sim::kSyncBackupComplete);

namespace {
// Counted in UTF-16 units without the terminator: 1024 pass, 1025 are refused.
constexpr size_t kMaxPathInput = 1024;

// Looks for this object's own session in a copy of the server's list; a session that is not listed
// counts as not connected. The answer holds for that moment only, so the result of the request
// that follows still matters.
bool IsConnected(const COrvAPI::Impl& impl) {
  const auto sessions = impl.Server().Sessions();
  return std::any_of(sessions.begin(), sessions.end(),
                     [&](const sim::StackSessionView& s) { return s.id == impl.Session() && s.connected; });
}

// The tests run left to right: null must be ruled out before the view is built, since building it
// scans for the terminator. *hostPath is meaningful only when this answers true.
bool HostPathArg(LPCWSTR pszPath, std::string* hostPath) {
  return pszPath && std::u16string_view(pszPath).size() <= kMaxPathInput &&
         zel::file::ToHostPath(pszPath, hostPath) == ERROR_SUCCESS;
}

// Both sides pass through the same conversion, so a caller's full GUID is compared with the class
// placed on the Bluetooth base; 0x1105 matches 00001105-0000-1000-8000-00805F9B34FB.
bool IsService(const GUID& guid, WORD uuid16) { return ToStackUuid(guid) == ToStackUuid(BaseGuid(uuid16)); }
}  // namespace

// A macro because it has to return from the method that uses it. It stands ahead of the argument
// checks, so without a connection even a null address gives ORV_ERROR_NOT_CONNECTED.
#define ORV_SYNC_NEEDS_CONNECTION() \
  if (!IsConnected(*m_impl)) return ORV_ERROR_NOT_CONNECTED

OrvRc COrvAPI::SyncSynchronize(const BD_ADDR bda, const GUID& guidService, const char* pszServiceName,
                               DWORD dwObjectTypes) {
  (void)pszServiceName;  // a phone has one synchronisation server here, whatever its record's name
  ORV_SYNC_NEEDS_CONNECTION();
  // As a parameter the address array is a plain pointer, so it can be null.
  if (!bda) return ORV_ERROR_INVALID_PARAMETER;
  // Either class is accepted and both lead to the same call; SyncBackup takes the first one only.
  if (!IsService(guidService, ORV_IRMC_SYNC_UUID16) && !IsService(guidService, ORV_IRMC_SYNC_COMMAND_UUID16))
    return ORV_ERROR_SERVICE_NOT_FOUND;
  return sim::ThePimPhoneServer().Synchronize(m_impl->Session(), ToSimAddress(bda), dwObjectTypes);
}

OrvRc COrvAPI::SyncBackup(const BD_ADDR bda, const GUID& guidService, DWORD dwObjectTypes, LPCWSTR pszPath) {
  ORV_SYNC_NEEDS_CONNECTION();
  std::string host;
  // The path is converted before the class is looked at, so a bad path together with a wrong class
  // gives ORV_ERROR_INVALID_PARAMETER.
  if (!bda || !HostPathArg(pszPath, &host)) return ORV_ERROR_INVALID_PARAMETER;
  if (!IsService(guidService, ORV_IRMC_SYNC_UUID16)) return ORV_ERROR_SERVICE_NOT_FOUND;
  return sim::ThePimPhoneServer().Backup(m_impl->Session(), ToSimAddress(bda), dwObjectTypes, host);
}

OrvRc COrvAPI::SyncAbort() {
  ORV_SYNC_NEEDS_CONNECTION();
  // The session is all that names the operation to stop; there is no handle to pass.
  return sim::ThePimPhoneServer().Abort(m_impl->Session());
}

OrvRc COrvAPI::OppOpenConnection(const BD_ADDR bda, const GUID& guidService, const char* pszServiceName,
                                 DWORD* phConnection) {
  (void)pszServiceName;
  ORV_SYNC_NEEDS_CONNECTION();
  // Up to here *phConnection is left untouched; from the next line on, each failure leaves it 0.
  if (!bda || !phConnection) return ORV_ERROR_INVALID_PARAMETER;
  *phConnection = 0;
  if (!IsService(guidService, ORV_OPP_UUID16)) return ORV_ERROR_SERVICE_NOT_FOUND;
  std::uint32_t handle = 0;
  const OrvRc rc = sim::ThePimPhoneServer().OppOpen(m_impl->Session(), ToSimAddress(bda), &handle);
  if (rc == ORV_SUCCESS) {
    *phConnection = handle;
    // OppPushEx takes no handle and uses this one. A second successful open replaces it, so pushes
    // then go to the newer connection, while the older one can still be closed by its handle.
    m_impl->m_oppConnection = handle;
  }
  return rc;
}

OrvRc COrvAPI::OppPushEx(LPCWSTR pszFileName) {
  ORV_SYNC_NEEDS_CONNECTION();
  std::string host;
  if (!HostPathArg(pszFileName, &host)) return ORV_ERROR_INVALID_PARAMETER;
  // Read once, so the value tested is the value pushed to, even if another thread closes the
  // connection in between.
  const DWORD connection = m_impl->m_oppConnection.load();
  if (connection == 0) return ORV_ERROR_SERVICE_NOT_CONNECTED;
  return sim::ThePimPhoneServer().OppPush(m_impl->Session(), connection, host);
}

OrvRc COrvAPI::OppCloseConnection(DWORD hConnection) {
  ORV_SYNC_NEEDS_CONNECTION();
  // A failed exchange overwrites its expected value, so it works on a copy and hConnection stays
  // intact for OppClose.
  DWORD expected = hConnection;
  // Forgets the remembered handle only if it is the one being closed. With 5 opened and then 6,
  // closing 5 leaves 6 for pushes; closing 6 stores 0, and OppPushEx then answers
  // ORV_ERROR_SERVICE_NOT_CONNECTED. This happens whether or not OppClose succeeds.
  m_impl->m_oppConnection.compare_exchange_strong(expected, 0);
  return sim::ThePimPhoneServer().OppClose(hConnection);
}

// The phone's events carry a data type in handle, current/total (or the action) in bytesDone
// and bytesTotal, and names in text.
OrvRc COrvAPI::SetOnSyncProgressCallback(tORV_SYNC_PROGRESS_CB pfn, void* pUserData) {
  // The lambda calls pfn without a test, so SetCallback is told separately whether there is a
  // function. Both pointers are captured by value because the call comes after this method has
  // returned; what pUserData points to must live as long as events can arrive.
  return m_impl->SetCallback(Kind::SyncProgress, pfn != nullptr, pUserData, [pfn, pUserData](const auto& e) {
    // The address lives on this stack frame, so a callback that needs it later must copy the
    // bytes.
    BD_ADDR bda;
    FromSimAddress(e.address, bda);
    pfn(pUserData, bda, static_cast<LONG>(e.handle), static_cast<LONG>(e.bytesDone), static_cast<LONG>(e.bytesTotal),
        static_cast<LONG>(e.status));
  });
}
OrvRc COrvAPI::ClearSyncProgressCallback() { return m_impl->ClearCallback(Kind::SyncProgress); }

OrvRc COrvAPI::SetOnSyncSynchronizeCallback(tORV_SYNC_SYNCHRONIZE_CB pfn, void* pUserData) {
  return m_impl->SetCallback(Kind::SyncSynchronize, pfn != nullptr, pUserData, [pfn, pUserData](const auto& e) {
    BD_ADDR bda;
    FromSimAddress(e.address, bda);
    // As a LONG, codes from 0x80000000 up turn negative: ORV_SYNC_BACKUP_COMPLETE arrives as
    // -2130706059 although it means success. Compare after a cast to DWORD, not by sign.
    pfn(pUserData, bda, static_cast<LONG>(e.status));
  });
}
OrvRc COrvAPI::ClearSyncSynchronizeCallback() { return m_impl->ClearCallback(Kind::SyncSynchronize); }

OrvRc COrvAPI::SetOnSyncAbortCallback(tORV_SYNC_ABORT_CB pfn, void* pUserData) {
  // The abort callback has no address parameter, so the event's address is not passed on.
  return m_impl->SetCallback(Kind::SyncAbort, pfn != nullptr, pUserData,
                             [pfn, pUserData](const auto& e) { pfn(pUserData, static_cast<LONG>(e.status)); });
}
OrvRc COrvAPI::ClearSyncAbortCallback() { return m_impl->ClearCallback(Kind::SyncAbort); }

OrvRc COrvAPI::SetOnSyncObjectCallback(tORV_SYNC_OBJECT_CB pfn, void* pUserData) {
  return m_impl->SetCallback(Kind::SyncObject, pfn != nullptr, pUserData, [pfn, pUserData](const auto& e) {
    BD_ADDR bda;
    FromSimAddress(e.address, bda);
    // For this event bytesDone holds the action, not a count. The name points into the event's own
    // text, so it must be copied to outlast the call.
    pfn(pUserData, bda, static_cast<LONG>(e.handle), static_cast<LONG>(e.bytesDone), e.text.c_str());
  });
}
OrvRc COrvAPI::ClearSyncObjectCallback() { return m_impl->ClearCallback(Kind::SyncObject); }

OrvRc COrvAPI::SetOnOppOpenCallback(tORV_OPP_OPEN_CB pfn, void* pUserData) {
  // Unlike the synchronisation callbacks, the object-push ones take the status as a DWORD, so
  // codes compare directly with the ORV_ constants.
  return m_impl->SetCallback(Kind::OppOpen, pfn != nullptr, pUserData,
                             [pfn, pUserData](const auto& e) { pfn(pUserData, e.handle, e.status); });
}
OrvRc COrvAPI::ClearOppOpenCallback() { return m_impl->ClearCallback(Kind::OppOpen); }

OrvRc COrvAPI::SetOnOppPushCallbackEx(tORV_OPP_PUSH_EX_CB pfn, void* pUserData) {
  return m_impl->SetCallback(Kind::OppPush, pfn != nullptr, pUserData,
                             [pfn, pUserData](const auto& e) { pfn(pUserData, e.handle, e.text.c_str(), e.status); });
}
OrvRc COrvAPI::ClearOppPushCallbackEx() { return m_impl->ClearCallback(Kind::OppPush); }

OrvRc COrvAPI::SetOnOppAbortCallback(tORV_OPP_ABORT_CB pfn, void* pUserData) {
  return m_impl->SetCallback(Kind::OppAbort, pfn != nullptr, pUserData,
                             [pfn, pUserData](const auto& e) { pfn(pUserData, e.status); });
}
OrvRc COrvAPI::ClearOppAbortCallback() { return m_impl->ClearCallback(Kind::OppAbort); }
