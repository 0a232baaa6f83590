// Creating, finding, renaming and deleting connection entries, with names that are unique
// (ignoring case) and safe as key names.
#pragma once

#include "platform/base/win_types.h"
#include "platform/registry/registry.h"

// False when an entry of that name exists, ignoring case (also one that cannot be read).
bool IsConnectionNameFree(LPCWSTR szName);
// Deletes the entry named szName (ignoring case), which must have no subkeys.
bool DeleteConnection(LPCWSTR szName);
// The first entry of the device whose application "UUID" is dwUuid and "Name" exactly
// szServiceName (and, for object push, whose "OPPType" is dwOPPType). True, with its name in
// szName when given (false when it does not fit cchName).
bool FindConnection(const BYTE* pbAddress, LPCWSTR szServiceName, DWORD dwUuid, DWORD dwOPPType,
                    WCHAR* szName = nullptr, size_t cchName = 0);
// Moves the entry szOldName (found ignoring case) with every value and subkey to szNewName
// (cut to 99 characters). False, changing nothing, when the names differ only in case, when
// the old entry is missing, when the new name is not a safe key name or is taken, or when any
// step fails; the old entry is deleted only once its copy is verified whole.
bool RenameConnection(LPCWSTR szOldName, LPCWSTR szNewName);
// "<device> <service>", else "<device> <service>(n)" with the first n that is free. A device
// name of 64 characters or more is cut to 63 and the service name so that the first form
// fits 96 characters; unsafe characters become '_'. False (szOut emptied) when the result
// does not fit cchOut.
bool MakeUniqueConnectionName(LPCWSTR szDeviceName, LPCWSTR szServiceName, WCHAR* szOut, size_t cchOut);
// The same for a UTF-8 device name of at most 248 bytes.
bool MakeUniqueConnectionName(const char* pszUtf8DeviceName, LPCWSTR szServiceName, WCHAR* szOut, size_t cchOut);
// A new entry for the service dwUuid of a device, its application values taken from the
// application entry of that service; a name that is taken (or empty) is replaced by a unique
// one, an unsafe one made safe. The result of the entry's Save.
DWORD CreateConnection(LPCWSTR szName, LPCWSTR szServiceName, DWORD dwUuid, const BYTE* pbAddress,
                       const BYTE* pbDevClass, const char* pszUtf8DeviceName, DWORD dwDefaultConnection,
                       DWORD dwOPPType);
// Gives every entry of the device the new class and (248-byte) name and saves it; true.
bool UpdateConnectionsDeviceInfo(const BYTE* pbAddress, const BYTE* pbDevClass, const char* pszDeviceName);

namespace zel::config {
// RenameConnection with the tree copy given, so that a copy that falls short can be shown
// to leave the old entry in place.
using KeyTreeCopier = void (*)(HKEY hSource, HKEY hTarget);
bool RenameConnectionWith(LPCWSTR szOldName, LPCWSTR szNewName, KeyTreeCopier copy);
}  // namespace zel::config
