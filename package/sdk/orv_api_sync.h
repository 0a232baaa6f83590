// The SDK's IrMC synchronisation, backup and object-push records: result codes, service
// classes and callback types. The operations themselves are members of COrvAPI (orv_api.h).
#pragma once

#include "platform/base/win_types.h"

// SyncSynchronize / SyncBackup: a synchronisation of this object runs already.
inline constexpr DWORD ORV_ERROR_SYNC_BUSY = 0x81000161;
// SyncAbort: nothing runs to abort.
inline constexpr DWORD ORV_ERROR_SYNC_NOT_RUNNING = 0x81000163;
// The error of the abort callback: the device or the SDK ended the backup.
inline constexpr DWORD ORV_ERROR_SYNC_ABORTED = 0x81000173;
// A backup's synchronize callback: every object was sent (counts as success).
inline constexpr DWORD ORV_SYNC_BACKUP_COMPLETE = 0x81000175;

inline constexpr WORD ORV_IRMC_SYNC_UUID16 = 0x1104;
inline constexpr WORD ORV_IRMC_SYNC_COMMAND_UUID16 = 0x1107;
inline constexpr WORD ORV_OPP_UUID16 = 0x1105;

// Object-type bits of SyncSynchronize and SyncBackup.
inline constexpr DWORD ORV_SYNC_CONTACTS = 0x01;
inline constexpr DWORD ORV_SYNC_CALENDAR = 0x04;
inline constexpr DWORD ORV_SYNC_NOTES = 0x10;
inline constexpr DWORD ORV_SYNC_EMAIL = 0x20;

// Data types of the progress and object callbacks: 0 phone book, 1 calendar, 2 notes.
// Progress: current of total objects of that type, error 0 while it goes well.
using tORV_SYNC_PROGRESS_CB = void (*)(void* pUserData, BYTE* bda, LONG lDataType, LONG lCurrent, LONG lTotal,
                                       LONG lError);
// The synchronisation or backup ended: 0, ORV_SYNC_BACKUP_COMPLETE, or a failure.
using tORV_SYNC_SYNCHRONIZE_CB = void (*)(void* pUserData, BYTE* bda, LONG lError);
using tORV_SYNC_ABORT_CB = void (*)(void* pUserData, LONG lError);
// One object: its data type, the action (1 added) and its name ("pb\0001.vcf", relative to a
// backup's folder).
using tORV_SYNC_OBJECT_CB = void (*)(void* pUserData, BYTE* bda, LONG lDataType, LONG lAction, LPCWSTR pszName);
// Object push: the open's answer (transaction: the connection handle), each push's answer
// with the object's name, and an abort.
using tORV_OPP_OPEN_CB = void (*)(void* pUserData, DWORD dwTransaction, DWORD dwError);
using tORV_OPP_PUSH_EX_CB = void (*)(void* pUserData, DWORD dwTransaction, LPCWSTR pszName, DWORD dwError);
using tORV_OPP_ABORT_CB = void (*)(void* pUserData, DWORD dwError);
