// The backup and restore session layer between the configuration object's backup members and
// the stack server SDK: one session for the process with an SDK object of its own, a backup
// of a phone's objects into a folder over its IrMC synchronisation service, and restore of
// object files by object push. Operations block the calling thread in their waits; the SDK's
// callbacks set the session's last result and end those waits. Results are OrvRc codes.
#pragma once

#include <cstdint>

#include "package/sdk/orv_api.h"
#include "platform/base/win_types.h"

// The only valid session handle is 1 (slot index + 1); 0 is "no session".
using BackupHandle = std::uint64_t;

inline constexpr OrvRc BACKUP_RESULT_NONE = 1;  // did not start, or no synchronisation service
inline constexpr OrvRc BACKUP_ERROR_INVALID_HANDLE = 0x81000162;
inline constexpr OrvRc BACKUP_ERROR_NO_EVENT = 0x8100000E;
inline constexpr OrvRc BACKUP_ERROR_STACK_DOWN = 0x81000002;
inline constexpr OrvRc BACKUP_ERROR_ABORTED = 0x81000173;
inline constexpr OrvRc BACKUP_ERROR_NO_LINK = 0x81000181;
inline constexpr OrvRc BACKUP_RESULT_COMPLETE = 0x81000175;  // reported as 0
// How long a service discovery may take.
inline constexpr DWORD BACKUP_DISCOVERY_WAIT_MS = 60000;

// Object types of the session and of the callbacks: 1 contacts, 4 calendar.
inline constexpr DWORD BACKUP_OBJECT_CONTACTS = 0x01;
inline constexpr DWORD BACKUP_OBJECT_CALENDAR = 0x04;

using tBACKUP_STATUS_CB = void (*)(BackupHandle hDevice, DWORD dwObjectType, DWORD dwCurrent, DWORD dwTotal,
                                   void* tContext);
using tBACKUP_OBJECT_CB = void (*)(BackupHandle hDevice, DWORD dwObjectType, DWORD dwAction, LPCWSTR pszName,
                                   void* tContext);

// The SDK's data type as an object type: 0 -> 1 (contacts), 1 -> 4 (calendar), else 0.
DWORD PimType2ObjectType(DWORD dwPimType);

// The session for the six-byte address (most significant first), or 0 when the stack server
// cannot be reached or the session is in use.
BackupHandle BackupRestoreInitialize(const BYTE* bda);
OrvRc BackupRestoreUninitialize(BackupHandle hDevice);
// Discovers the device's services (at most BACKUP_DISCOVERY_WAIT_MS): 0 with the object types
// in *pObjTypes (5 with a synchronisation service, else 0); 1 when no answer came.
OrvRc GetBackupRestoreObjectTypes(BackupHandle hDevice, DWORD* pObjTypes);
// Backs the types up into the folder lpszPath (a Windows path) and returns when the backup
// has ended: by the device, an abort, SetBackupFinishEvent, or the stack going down. Needs the
// object types read first (else 1 without asking the device).
OrvRc BackupObjects(BackupHandle hDevice, DWORD dwObjTypes, LPCWSTR lpszPath, tBACKUP_STATUS_CB pStatusCb,
                    tBACKUP_OBJECT_CB pObjectCb, void* tContext);
// From another thread: asks the SDK to abort and ends the backup's wait with its result.
OrvRc AbortBackup(BackupHandle hDevice);
void SetBackupFinishEvent();
// Opens the object-push connection; RestoreObject pushes one file and waits for the device's
// answer (1 without a started restore); StopRestore closes the connection.
OrvRc StartRestore(BackupHandle hDevice);
OrvRc RestoreObject(BackupHandle hDevice, LPCWSTR lpszFileName);
OrvRc StopRestore(BackupHandle hDevice);
