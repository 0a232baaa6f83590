// Link keys: HKEY_LOCAL_MACHINE "Software\Veltrix\BTConfig\LinkKeys" \ device \ second
// address, value "LinkKey" (16 bytes), kept in step with the device record's copy.
#pragma once

#include "platform/base/win_types.h"

// The stored key into pbKey (16 bytes): from the link-key key, else from the device record.
bool ReadLinkKey(const BYTE* pbDevice, const BYTE* pbSecond, BYTE* pbKey);
// Stores the key (and a non-empty paired user name) and copies both into the device record.
// The error of the first step that failed, else the result of saving the record.
DWORD WriteLinkKey(const BYTE* pbDevice, const BYTE* pbSecond, const BYTE* pbKey, LPCWSTR szPairedUserName);
// Deletes one link key and clears the device record's copy.
DWORD DeleteLinkKey(const BYTE* pbDevice, const BYTE* pbSecond);
// Deletes every link key of the device and clears the record's copy.
DWORD DeleteAllLinkKeys(const BYTE* pbDevice);
bool IsLinkKeyStored(const BYTE* pbDevice, const BYTE* pbSecond);
