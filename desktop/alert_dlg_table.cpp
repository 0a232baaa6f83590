// The alert table: kMaxAlertDialogs entries and a high-water count that never shrinks.
#include "desktop/alert_dlg_table.h"

#include <cstring>
#include <iterator>

#include "config/device_settings.h"
#include "platform/base/win_error.h"
#include "platform/text/format.h"
#include "platform/text/utf.h"
#include "stack/ms_device_info.h"

namespace {
CAlertDlg* m_ppAlertDlg[kMaxAlertDialogs] = {};
int g_nAlertDlgCount = 0;
}  // namespace

std::recursive_mutex& AlertLock() {
  static std::recursive_mutex lock;
  return lock;
}

bool RemoveAlertDialog(const CAlertDlg* dialog) {
  for (int i = 0; i < g_nAlertDlgCount; ++i) {
    if (m_ppAlertDlg[i] == dialog) {
      m_ppAlertDlg[i] = nullptr;
      return true;
    }
  }
  return false;
}

bool IsAlertDialogInTable(const CAlertDlg* dialog) {
  for (int i = 0; i < g_nAlertDlgCount; ++i)
    if (dialog != nullptr && m_ppAlertDlg[i] == dialog) return true;
  return false;
}

bool InsertAlertDialog(CAlertDlg* dialog) {
  for (int i = 0; i < g_nAlertDlgCount; ++i) {
    if (m_ppAlertDlg[i] == nullptr) {
      m_ppAlertDlg[i] = dialog;
      return true;
    }
  }
  if (g_nAlertDlgCount == kMaxAlertDialogs) return false;
  m_ppAlertDlg[g_nAlertDlgCount++] = dialog;
  return true;
}

int AlertDialogCount() {
  std::lock_guard<std::recursive_mutex> hold(AlertLock());
  int n = 0;
  for (int i = 0; i < g_nAlertDlgCount; ++i) n += m_ppAlertDlg[i] != nullptr;
  return n;
}

int AlertDialogHighWater() {
  std::lock_guard<std::recursive_mutex> hold(AlertLock());
  return g_nAlertDlgCount;
}

CAlertDlg* FindAlertDialog(const BYTE* bda) {
  std::lock_guard<std::recursive_mutex> hold(AlertLock());
  for (int i = 0; i < g_nAlertDlgCount; ++i)
    if (m_ppAlertDlg[i] && std::memcmp(m_ppAlertDlg[i]->m_bda, bda, 6) == 0) return m_ppAlertDlg[i];
  return nullptr;
}

WString AlertAddressText(const BYTE* bda) {
  return zel::text::FormatW(u"%02x:%02x:%02x:%02x:%02x:%02x", bda[0], bda[1], bda[2], bda[3], bda[4], bda[5]);
}

AlertDeviceRecord ReadAlertDeviceRecord(const BYTE* bda) {
  const WString key = AlertAddressText(bda);
  CBTDevCfg record(key.c_str());
  AlertDeviceRecord out;
  if (record.Read() == ERROR_SUCCESS)
    out.name = zel::text::Utf8ToUtf16(std::string_view(record.m_szName, strnlen(record.m_szName, sizeof record.m_szName)));
  if (out.name.empty()) {
    // A record without a name (or none yet): the name the stack knows the device by.
    DEV_CLASS cls = {};
    BD_NAME name = {};
    if (MsGetDeviceInfo(bda, cls, name)) {
      const auto* text = reinterpret_cast<const char*>(name);
      out.name = zel::text::Utf8ToUtf16(std::string_view(text, strnlen(text, sizeof name)));
    }
  }
  const WCHAR* icon = record.m_szIconPath;
  size_t length = 0;
  while (length < std::size(record.m_szIconPath) && icon[length] != 0) ++length;
  out.iconPath = WString(icon, length);
  return out;
}
