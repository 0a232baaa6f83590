// The process-wide table of Find-Me alerts and its lock (internal to the alert's files).
#pragma once

#include <mutex>

#include "desktop/alert_dlg.h"

std::recursive_mutex& AlertLock();
// Under AlertLock: the entry holding the instance is emptied (false when none does).
bool RemoveAlertDialog(const CAlertDlg* dialog);
bool IsAlertDialogInTable(const CAlertDlg* dialog);
// Under AlertLock: the first empty entry below the count, else a new one at the count;
// false when all kMaxAlertDialogs are in use.
bool InsertAlertDialog(CAlertDlg* dialog);

// The device's "Name" (from UTF-8) and "IconPath" from its record; empty when unreadable.
struct AlertDeviceRecord {
  WString name;
  WString iconPath;
};
AlertDeviceRecord ReadAlertDeviceRecord(const BYTE* bda);
WString AlertAddressText(const BYTE* bda);
