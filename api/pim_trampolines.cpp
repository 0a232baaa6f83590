// Every trampoline pins its instance for the length of the call.
#include "api/pim_trampolines.h"

#include "api/instance_list.h"
#include "api/trampolines.h"
#include "orvapiM/zel_config.h"

namespace orvapiM {

void OnObjectCallbackExt(tOSIF_STOREID storeId, tagvObject* pObject, tOSIF_ERROR status, void* pUserData) {
  if (InstancePin pin = ConfigList().Pin(IndexFromUserData(pUserData))) pin->OnObjectCallback(storeId, pObject, status);
}

void SyncProgressCallbackExt(void* pUserData, BYTE* bda, LONG lDataType, LONG lCurrent, LONG lTotal, LONG lError) {
  if (InstancePin pin = ConfigList().Pin(IndexFromUserData(pUserData)))
    pin->OnSyncProgressCallback(bda, lDataType, lCurrent, lTotal, lError);
}

void SyncSynchronizeCallbackExt(void* pUserData, BYTE* bda, LONG lError) {
  if (InstancePin pin = ConfigList().Pin(IndexFromUserData(pUserData))) pin->OnSyncSynchronizeCallback(bda, lError);
}

void SyncAbortCallbackExt(void* pUserData, LONG lError) {
  if (InstancePin pin = ConfigList().Pin(IndexFromUserData(pUserData))) pin->OnSyncAbortCallback(lError);
}

void SyncObjectCallbackExt(void* pUserData, BYTE*, LONG lDataType, LONG lAction, LPCWSTR pszName) {
  if (InstancePin pin = ConfigList().Pin(IndexFromUserData(pUserData)))
    pin->OnSyncObjectCallback(lDataType, lAction, pszName);
}

void BackupRestoreStatusExt(std::uint64_t, DWORD dwObjectType, DWORD dwCurrent, DWORD dwTotal, void* tContext) {
  if (InstancePin pin = ConfigList().Pin(IndexFromUserData(tContext)))
    pin->BackupRestoreStatusChange(dwObjectType, dwCurrent, dwTotal);
}

void BackupRestoreObjectCallbackExt(std::uint64_t, DWORD dwObjectType, DWORD dwAction, LPCWSTR pszName,
                                    void* tContext) {
  if (InstancePin pin = ConfigList().Pin(IndexFromUserData(tContext)))
    pin->BackupRestoreObjectCallback(dwObjectType, dwAction, pszName);
}

}  // namespace orvapiM
