// The backup control block, its operations and the SDK callbacks. One lock guards the session
// slot, the SDK object and the events: callbacks on SDK threads and an abort on another
// thread publish, signal and close events only under it, so none is signalled once closed.
// The lock is never held across an SDK call or a caller's callback.
#include "pim/backup_session.h"

#include <cstring>
#include <memory>
#include <mutex>

#include "core/bt_utils.h"
#include "core/stack_down_event.h"
#include "core/trace.h"
#include "platform/kernel/sync.h"
#include "platform/kernel/wait_codes.h"

namespace {

constexpr WORD kIrmcSyncUuid = 0x1104;
constexpr WORD kIrmcSyncAltUuid = 0x0002;  // the synchronisation service class some phones list
constexpr WORD kObjectPushUuid = 0x1105;
constexpr DWORD kTypesWithSyncService = BACKUP_OBJECT_CONTACTS | BACKUP_OBJECT_CALENDAR;
constexpr BackupHandle kOnlyHandle = 1;

struct Slot {
  bool inUse = false;
  BackupHandle handle = 0;
  BYTE bda[6] = {};
  DWORD objTypes = 0;
  DWORD servicePresent = 0;
  tBACKUP_STATUS_CB statusCb = nullptr;
  tBACKUP_OBJECT_CB objectCb = nullptr;
  void* context = nullptr;
  DWORD oppHandle = 0;
  OrvRc lastResult = 0;
  // Set by AbortBackup: the backup then ends with the abort's result, whatever the device's
  // abort callback writes meanwhile.
  bool abortRequested = false;
  OrvRc abortResult = 0;
};

struct ControlBlock {
  std::mutex lock;
  // Held by AbortBackup from its check of a running backup until its result is recorded, and
  // by BackupObjects before it reads its result: an abort that has begun is always counted.
  std::mutex abortLock;
  Slot slot;
  std::shared_ptr<COrvAPI> api;
  HANDLE discoveryEvent = nullptr;
  HANDLE backupEvent = nullptr;
  HANDLE openEvent = nullptr;
  HANDLE pushEvent = nullptr;
};

ControlBlock& Block() {
  static ControlBlock block;
  return block;
}

void* SessionUserData() { return &Block().slot; }

DWORD Low32(const void* p) { return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(p)); }

// The SDK object and the address of a session in use with this handle; false otherwise.
bool Session(BackupHandle hDevice, std::shared_ptr<COrvAPI>* api, BYTE* bda = nullptr) {
  ControlBlock& b = Block();
  std::lock_guard<std::mutex> hold(b.lock);
  if (hDevice != kOnlyHandle || !b.slot.inUse || b.slot.handle != hDevice || b.api == nullptr) return false;
  *api = b.api;
  if (bda != nullptr) std::memcpy(bda, b.slot.bda, sizeof b.slot.bda);
  return true;
}

// Creates an auto-reset event into *slot under the lock; false when it cannot be made.
bool PublishEvent(HANDLE ControlBlock::*slot) {
  const HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (event == nullptr) return false;
  ControlBlock& b = Block();
  std::lock_guard<std::mutex> hold(b.lock);
  if (b.*slot != nullptr) CloseHandle(b.*slot);
  b.*slot = event;
  return true;
}

void CloseEvent(HANDLE ControlBlock::*slot) {
  ControlBlock& b = Block();
  std::lock_guard<std::mutex> hold(b.lock);
  if (b.*slot != nullptr) CloseHandle(b.*slot);
  b.*slot = nullptr;
}

void SetResultAndSignal(OrvRc result, HANDLE ControlBlock::*slot) {
  ControlBlock& b = Block();
  std::lock_guard<std::mutex> hold(b.lock);
  b.slot.lastResult = result;
  if (b.*slot != nullptr) SetEvent(b.*slot);
}

void SetLastResult(OrvRc result) {
  ControlBlock& b = Block();
  std::lock_guard<std::mutex> hold(b.lock);
  b.slot.lastResult = result;
}

OrvRc LastResult() {
  ControlBlock& b = Block();
  std::lock_guard<std::mutex> hold(b.lock);
  return b.slot.lastResult;
}

// A request's own failure becomes the last result; an accepted one leaves what its callback
// may already have written.
void TakeRequestResult(OrvRc rc) {
  if (rc != ORV_SUCCESS) SetLastResult(rc);
}

HANDLE EventOf(HANDLE ControlBlock::*slot) {
  ControlBlock& b = Block();
  std::lock_guard<std::mutex> hold(b.lock);
  return b.*slot;
}

// The stack-down event, made non-signalled when a request is about to be made: a stack-down
// from before the request does not end its wait, one from after it does, however late the
// wait starts.
class StackDownWatch {
 public:
  StackDownWatch() : m_event(TakeStackDownEventForWait()) {}
  ~StackDownWatch() { ReleaseStackDownEvent(); }
  StackDownWatch(const StackDownWatch&) = delete;
  StackDownWatch& operator=(const StackDownWatch&) = delete;

  // Waits for the event or the stack going down (then the last result is 0x81000002).
  void Wait(HANDLE ControlBlock::*slot) const {
    const HANDLE handles[2] = {m_event, EventOf(slot)};
    if (WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0) SetLastResult(BACKUP_ERROR_STACK_DOWN);
  }

 private:
  HANDLE m_event;
};

GUID GuidOf(WORD uuid16) {
  GUID guid{};
  CBtUtils::MapUuidToGuid(uuid16, &guid);
  return guid;
}

// ---- SDK callbacks ----------------------------------------------------------------------------

void GAPDiscoveryCallback(void* pUserData, OrvRc result) {
  ControlBlock& b = Block();
  ZelTrace("GAPDiscoveryCallback  handle = 0x%08x, result = 0x%08x", Low32(pUserData), result);
  std::shared_ptr<COrvAPI> api;
  BYTE bda[6];
  {
    std::lock_guard<std::mutex> hold(b.lock);
    b.slot.objTypes = 0;
    b.slot.servicePresent = 0;
    b.slot.lastResult = result == BACKUP_ERROR_NO_LINK ? BACKUP_ERROR_NO_LINK : ORV_SUCCESS;
    api = b.api;
    std::memcpy(bda, b.slot.bda, sizeof bda);
  }
  if (result != BACKUP_ERROR_NO_LINK && api != nullptr) {
    auto records = std::make_unique<tBT_SERVICE_INFO[]>(ORV_MAX_SERVICE_RECORDS);
    DWORD count = 0;
    bool found = false;
    if (api->GapGetAvailableServices(bda, &count, ORV_MAX_SERVICE_RECORDS, records.get()) == ORV_SUCCESS) {
      for (DWORD i = 0; i < count && i < ORV_MAX_SERVICE_RECORDS; ++i) {
        // The record is packed: its GUID is copied out rather than bound where it lies.
        const GUID serviceClass = records[i].guidServiceClass;
        const UINT32 uuid = CBtUtils::MapGuidToUuid(serviceClass);
        if (uuid == kIrmcSyncUuid || uuid == kIrmcSyncAltUuid) found = true;
      }
    }
    std::lock_guard<std::mutex> hold(b.lock);
    if (found) {
      b.slot.servicePresent = 1;
      b.slot.objTypes = kTypesWithSyncService;
    }
  }
  std::lock_guard<std::mutex> hold(b.lock);
  if (b.discoveryEvent != nullptr) SetEvent(b.discoveryEvent);
}

void SyncSynchronizeCallback(void* pUserData, BYTE*, LONG lError) {
  ZelTrace("SyncSynchronizeCallback  handle = 0x%08x, error = 0x%08x", Low32(pUserData), static_cast<DWORD>(lError));
  SetResultAndSignal(static_cast<OrvRc>(lError), &ControlBlock::backupEvent);
}

void SyncProgressCallback(void* pUserData, BYTE*, LONG lDataType, LONG lCurrent, LONG lTotal, LONG lError) {
  ZelTrace("SyncProgressCallback      handle = 0x%08x", Low32(pUserData));
  ZelTrace("                       data type = 0x%08x", static_cast<DWORD>(lDataType));
  ZelTrace("                         current = %d", lCurrent);
  ZelTrace("                           total = %d", lTotal);
  ZelTrace("                           error = 0x%08x", static_cast<DWORD>(lError));
  ControlBlock& b = Block();
  tBACKUP_STATUS_CB callback;
  void* context;
  BackupHandle handle;
  {
    std::lock_guard<std::mutex> hold(b.lock);
    callback = b.slot.statusCb;
    context = b.slot.context;
    handle = b.slot.handle;
  }
  if (lError == 0 && lTotal != 0 && callback != nullptr)
    callback(handle, PimType2ObjectType(static_cast<DWORD>(lDataType)), static_cast<DWORD>(lCurrent),
             static_cast<DWORD>(lTotal), context);
}

void SyncAbortCallback(void*, LONG) { SetResultAndSignal(BACKUP_ERROR_ABORTED, &ControlBlock::backupEvent); }

void SyncObjectCallback(void* pUserData, BYTE*, LONG lDataType, LONG lAction, LPCWSTR pszName) {
  ZelTrace("SyncObjectCallback        handle = 0x%08x", Low32(pUserData));
  ZelTrace("                       data type = 0x%08x", static_cast<DWORD>(lDataType));
  ZelTrace("                          action = %d", lAction);
  ZelTrace("                     object name = %S", pszName);
  ControlBlock& b = Block();
  tBACKUP_OBJECT_CB callback;
  void* context;
  BackupHandle handle;
  {
    std::lock_guard<std::mutex> hold(b.lock);
    callback = b.slot.objectCb;
    context = b.slot.context;
    handle = b.slot.handle;
  }
  if (callback != nullptr)
    callback(handle, PimType2ObjectType(static_cast<DWORD>(lDataType)), static_cast<DWORD>(lAction), pszName, context);
}

void OppOpenCallback(void* pUserData, DWORD dwTransaction, DWORD dwError) {
  ZelTrace("OppOpenCallback        handle = 0x%08x", Low32(pUserData));
  ZelTrace("                  transaction = 0x%08x", dwTransaction);
  ZelTrace("                        error = 0x%08x", dwError);
  SetResultAndSignal(dwError, &ControlBlock::openEvent);
}

void OppPushExCallback(void* pUserData, DWORD dwTransaction, LPCWSTR pszName, DWORD dwError) {
  ZelTrace("OppPushCallback        handle = 0x%08x", Low32(pUserData));
  ZelTrace("                  transaction = 0x%08x", dwTransaction);
  ZelTrace("                     obj name = %S", pszName);
  ZelTrace("                        error = 0x%08x", dwError);
  SetResultAndSignal(dwError, &ControlBlock::pushEvent);
}

void OppAbortCallback(void* pUserData, DWORD dwError) {
  ZelTrace("OppAbortCallback  handle = 0x%08x, error = 0x%08x", Low32(pUserData), dwError);
  SetResultAndSignal(dwError, &ControlBlock::pushEvent);
}

void ClearSyncCallbacks(COrvAPI& api) {
  api.ClearSyncSynchronizeCallback();
  api.ClearSyncProgressCallback();
  api.ClearSyncAbortCallback();
  api.ClearSyncObjectCallback();
}

}  // namespace

DWORD PimType2ObjectType(DWORD dwPimType) {
  if (dwPimType == 0) return BACKUP_OBJECT_CONTACTS;
  if (dwPimType == 1) return BACKUP_OBJECT_CALENDAR;
  return 0;
}

BackupHandle BackupRestoreInitialize(const BYTE* bda) {
  if (bda == nullptr) return 0;
  ZelTrace("BackupRestoreInitialize with BDA %02x:%02x:%02x:%02x:%02x:%02x", bda[0], bda[1], bda[2], bda[3], bda[4],
           bda[5]);
  ControlBlock& b = Block();
  bool haveApi;
  {
    std::lock_guard<std::mutex> hold(b.lock);
    haveApi = b.api != nullptr;
  }
  if (!haveApi) {
    auto api = std::make_shared<COrvAPI>();
    if (api->ConnectToServer(TRUE, 60, FALSE, FALSE) != ORV_SUCCESS) return 0;
    std::lock_guard<std::mutex> hold(b.lock);
    if (b.api == nullptr) b.api = std::move(api);
  }
  {
    std::lock_guard<std::mutex> hold(b.lock);
    if (b.slot.inUse) return 0;
    b.slot = Slot{};
    b.slot.inUse = true;
    b.slot.handle = kOnlyHandle;
    std::memcpy(b.slot.bda, bda, sizeof b.slot.bda);
  }
  ZelTrace("BackupRestoreInitialize returns handle 0x%08x", static_cast<DWORD>(kOnlyHandle));
  return kOnlyHandle;
}

OrvRc BackupRestoreUninitialize(BackupHandle hDevice) {
  ZelTrace("BackupRestoreUninitialize  handle = 0x%08x", static_cast<DWORD>(hDevice));
  std::shared_ptr<COrvAPI> api;
  if (!Session(hDevice, &api)) return BACKUP_ERROR_INVALID_HANDLE;
  ControlBlock& b = Block();
  {
    std::lock_guard<std::mutex> hold(b.lock);
    b.slot = Slot{};
    b.api.reset();  // the only slot is free: the SDK object goes with the last reference
  }
  api->ClearAllCallbacks();
  api.reset();
  ZelTrace("BackupRestoreUninitialize done");
  return ORV_SUCCESS;
}

OrvRc GetBackupRestoreObjectTypes(BackupHandle hDevice, DWORD* pObjTypes) {
  std::shared_ptr<COrvAPI> api;
  BYTE bda[6];
  if (!Session(hDevice, &api, bda)) return BACKUP_ERROR_INVALID_HANDLE;
  if (pObjTypes == nullptr) return BACKUP_RESULT_NONE;
  if (!PublishEvent(&ControlBlock::discoveryEvent)) return BACKUP_ERROR_NO_EVENT;
  SetLastResult(BACKUP_RESULT_NONE);
  api->SetOnDiscoveryEventCallback(GAPDiscoveryCallback, SessionUserData());
  if (api->GapStartDiscovery(bda, 1) == ORV_SUCCESS &&
      WaitForSingleObject(EventOf(&ControlBlock::discoveryEvent), BACKUP_DISCOVERY_WAIT_MS) == WAIT_OBJECT_0) {
    ControlBlock& b = Block();
    std::lock_guard<std::mutex> hold(b.lock);
    if (b.slot.lastResult == ORV_SUCCESS) *pObjTypes = b.slot.objTypes;
  }
  api->ClearDiscoveryEventCallback();
  CloseEvent(&ControlBlock::discoveryEvent);
  DWORD types;
  OrvRc result;
  {
    ControlBlock& b = Block();
    std::lock_guard<std::mutex> hold(b.lock);
    types = b.slot.objTypes;
    result = b.slot.lastResult;
  }
  ZelTrace("GetBackupRestoreObjectTypes returns 0x%08x, types=0x%04x", result, types);
  return result;
}

OrvRc BackupObjects(BackupHandle hDevice, DWORD dwObjTypes, LPCWSTR lpszPath, tBACKUP_STATUS_CB pStatusCb,
                    tBACKUP_OBJECT_CB pObjectCb, void* tContext) {
  std::shared_ptr<COrvAPI> api;
  BYTE bda[6];
  if (!Session(hDevice, &api, bda)) return BACKUP_ERROR_INVALID_HANDLE;
  ZelTrace("BackupObjects      handle = 0x%08x", static_cast<DWORD>(hDevice));
  ZelTrace("                obj types = 0x%08x", dwObjTypes);
  ZelTrace("                     path = %S", lpszPath != nullptr ? lpszPath : u"");
  ZelTrace("          status callback = 0x%08x", Low32(reinterpret_cast<const void*>(pStatusCb)));
  ZelTrace("          object callback = 0x%08x", Low32(reinterpret_cast<const void*>(pObjectCb)));
  ControlBlock& b = Block();
  bool servicePresent;
  {
    std::lock_guard<std::mutex> hold(b.lock);
    b.slot.statusCb = pStatusCb;
    b.slot.objectCb = pObjectCb;
    b.slot.context = tContext;
    servicePresent = b.slot.servicePresent == 1;
  }
  if (!PublishEvent(&ControlBlock::backupEvent)) return BACKUP_ERROR_NO_EVENT;
  {
    std::lock_guard<std::mutex> hold(b.lock);
    b.slot.lastResult = BACKUP_RESULT_NONE;
    b.slot.abortRequested = false;
  }
  if (servicePresent) {
    const GUID guid = GuidOf(kIrmcSyncUuid);
    api->SetOnSyncSynchronizeCallback(SyncSynchronizeCallback, SessionUserData());
    api->SetOnSyncProgressCallback(SyncProgressCallback, SessionUserData());
    api->SetOnSyncAbortCallback(SyncAbortCallback, SessionUserData());
    api->SetOnSyncObjectCallback(SyncObjectCallback, SessionUserData());
    // A rejected backup leaves the last result at 1.
    const StackDownWatch stackDown;
    if (api->SyncBackup(bda, guid, dwObjTypes, lpszPath) == ORV_SUCCESS) stackDown.Wait(&ControlBlock::backupEvent);
    ClearSyncCallbacks(*api);
  }
  OrvRc result;
  {
    std::lock_guard<std::mutex> abortHold(b.abortLock);
    std::lock_guard<std::mutex> hold(b.lock);
    if (b.backupEvent != nullptr) CloseHandle(b.backupEvent);
    b.backupEvent = nullptr;
    result = b.slot.abortRequested ? b.slot.abortResult : b.slot.lastResult;
    b.slot.abortRequested = false;
  }
  if (result == BACKUP_RESULT_COMPLETE) result = ORV_SUCCESS;
  ZelTrace("BackupObjects returns 0x%08x", result);
  return result;
}

OrvRc AbortBackup(BackupHandle hDevice) {
  ZelTrace("AbortBackup  handle = 0x%08x", static_cast<DWORD>(hDevice));
  std::shared_ptr<COrvAPI> api;
  if (!Session(hDevice, &api)) return BACKUP_ERROR_INVALID_HANDLE;
  ControlBlock& b = Block();
  std::lock_guard<std::mutex> abortHold(b.abortLock);
  const OrvRc rc = api->SyncAbort();
  std::lock_guard<std::mutex> hold(b.lock);
  b.slot.lastResult = rc;
  if (b.backupEvent != nullptr) {
    b.slot.abortRequested = true;
    b.slot.abortResult = rc;
    SetEvent(b.backupEvent);
  }
  return rc;
}

void SetBackupFinishEvent() {
  ControlBlock& b = Block();
  std::lock_guard<std::mutex> hold(b.lock);
  if (b.backupEvent != nullptr) SetEvent(b.backupEvent);
}

OrvRc StartRestore(BackupHandle hDevice) {
  ZelTrace("StartRestore  handle = 0x%08x", static_cast<DWORD>(hDevice));
  std::shared_ptr<COrvAPI> api;
  BYTE bda[6];
  if (!Session(hDevice, &api, bda)) return BACKUP_ERROR_INVALID_HANDLE;
  if (!PublishEvent(&ControlBlock::openEvent)) return BACKUP_ERROR_NO_EVENT;
  SetLastResult(BACKUP_RESULT_NONE);
  api->SetOnOppOpenCallback(OppOpenCallback, SessionUserData());
  DWORD connection = 0;
  const StackDownWatch stackDown;
  const OrvRc rc = api->OppOpenConnection(bda, GuidOf(kObjectPushUuid), "", &connection);
  {
    ControlBlock& b = Block();
    std::lock_guard<std::mutex> hold(b.lock);
    b.slot.oppHandle = connection;
  }
  TakeRequestResult(rc);
  if (rc == ORV_SUCCESS) {
    stackDown.Wait(&ControlBlock::openEvent);
    if (PublishEvent(&ControlBlock::pushEvent)) {
      api->SetOnOppPushCallbackEx(OppPushExCallback, SessionUserData());
      api->SetOnOppAbortCallback(OppAbortCallback, SessionUserData());
    }
  }
  api->ClearOppOpenCallback();
  CloseEvent(&ControlBlock::openEvent);
  return LastResult();
}

OrvRc RestoreObject(BackupHandle hDevice, LPCWSTR lpszFileName) {
  ZelTrace("RestoreObjects  handle = 0x%08x, object = %S", static_cast<DWORD>(hDevice),
           lpszFileName != nullptr ? lpszFileName : u"");
  std::shared_ptr<COrvAPI> api;
  if (!Session(hDevice, &api)) return BACKUP_ERROR_INVALID_HANDLE;
  // Without a started restore there is no push event to wait on.
  if (EventOf(&ControlBlock::pushEvent) == nullptr) return BACKUP_RESULT_NONE;
  SetLastResult(BACKUP_RESULT_NONE);
  const StackDownWatch stackDown;
  const OrvRc rc = api->OppPushEx(lpszFileName);
  TakeRequestResult(rc);
  if (rc == ORV_SUCCESS) stackDown.Wait(&ControlBlock::pushEvent);
  return LastResult();
}

OrvRc StopRestore(BackupHandle hDevice) {
  ZelTrace("StopRestore  handle = 0x%08x", static_cast<DWORD>(hDevice));
  std::shared_ptr<COrvAPI> api;
  if (!Session(hDevice, &api)) return BACKUP_ERROR_INVALID_HANDLE;
  DWORD connection;
  {
    ControlBlock& b = Block();
    std::lock_guard<std::mutex> hold(b.lock);
    connection = b.slot.oppHandle;
    b.slot.oppHandle = 0;
  }
  if (connection != 0) api->OppCloseConnection(connection);
  api->ClearOppPushCallbackEx();
  api->ClearOppAbortCallback();
  CloseEvent(&ControlBlock::pushEvent);
  return ORV_SUCCESS;
}
