// The native callbacks of the PIM members: parse objects, synchronisation and backup. Each is
// registered with the instance's index as its user data (or context) and calls the member of
// the same event on that instance; an index that names no instance does nothing.
#pragma once

#include <cstdint>

#include "package/sdk/orv_api.h"
#include "pim/osif_types.h"

namespace orvapiM {

void OnObjectCallbackExt(tOSIF_STOREID storeId, tagvObject* pObject, tOSIF_ERROR status, void* pUserData);
void SyncProgressCallbackExt(void* pUserData, BYTE* bda, LONG lDataType, LONG lCurrent, LONG lTotal, LONG lError);
void SyncSynchronizeCallbackExt(void* pUserData, BYTE* bda, LONG lError);
void SyncAbortCallbackExt(void* pUserData, LONG lError);
void SyncObjectCallbackExt(void* pUserData, BYTE* bda, LONG lDataType, LONG lAction, LPCWSTR pszName);
void BackupRestoreStatusExt(std::uint64_t hDevice, DWORD dwObjectType, DWORD dwCurrent, DWORD dwTotal, void* tContext);
void BackupRestoreObjectCallbackExt(std::uint64_t hDevice, DWORD dwObjectType, DWORD dwAction, LPCWSTR pszName,
                                    void* tContext);

}  // namespace orvapiM
