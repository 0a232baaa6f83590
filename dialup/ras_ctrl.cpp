// CRASCtrl's operations through the loaded RAS entry points.
#include "dialup/ras_ctrl.h"

#include <algorithm>
#include <cstring>

#include "core/bt_utils.h"
#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/file/known_folders.h"
#include "platform/kernel/sync.h"
#include "platform/text/wide_string.h"
#include "platform/window/window.h"

namespace {

constexpr DWORD kModemOptions = 0x5200318;
constexpr DWORD kOlderModemOptions = 0x318;
constexpr DWORD kSerialOptions = 0x5000318;
constexpr DWORD kHangUpPollMs = 10;

// The notifier every dial of the process reports to, with its context; set last wins.
struct DialNotify {
  std::mutex lock;
  RASCTRL_NOTIFY callback = nullptr;
  void* context = nullptr;
};

DialNotify& TheDialNotify() {
  static DialNotify notify;
  return notify;
}

bool NewerPlatform() { return CBtUtils::GetPlatformType() >= PLATFORM_WIN2000; }

void CopyText(WCHAR* field, size_t chars, const WString& text) {
  lstrcpynW(field, text.c_str(), static_cast<int>(chars));
}

}  // namespace

CRASCtrl::~CRASCtrl() {
  if (m_fLoaded) Unload();
}

bool CRASCtrl::Load() {
  m_error.Clear();
  if (!m_ras.Load()) {
    m_error.SetWindowsError(GetLastError());
    return false;
  }
  if (NewerPlatform() && !m_dialogs.Load()) {
    m_error.SetWindowsError(GetLastError());
    m_ras.Unload();
    return false;
  }
  m_fLoaded = true;
  return true;
}

bool CRASCtrl::Unload() {
  bool done = m_ras.Unload();
  if (NewerPlatform()) done = m_dialogs.Unload() && done;
  if (!done) m_error.SetWindowsError(GetLastError());
  m_fLoaded = false;
  return done;
}

bool CRASCtrl::EnumEntries(DWORD* count) {
  std::vector<RASENTRYNAMEW> names(1);
  names[0].dwSize = sizeof(RASENTRYNAMEW);
  DWORD cb = sizeof(RASENTRYNAMEW);
  DWORD found = 0;
  DWORD rc = Call(m_ras.m_pRasEnumEntries, nullptr, nullptr, names.data(), &cb, &found);
  if (rc == ERROR_BUFFER_TOO_SMALL) {
    names.assign((cb + sizeof(RASENTRYNAMEW) - 1) / sizeof(RASENTRYNAMEW), RASENTRYNAMEW{});
    names[0].dwSize = sizeof(RASENTRYNAMEW);
    cb = static_cast<DWORD>(names.size() * sizeof(RASENTRYNAMEW));
    rc = Call(m_ras.m_pRasEnumEntries, nullptr, nullptr, names.data(), &cb, &found);
  }
  if (rc != ERROR_SUCCESS) {
    m_error.SetRasError(rc, m_ras);
    return false;
  }
  m_dwEntryCount = std::min<DWORD>(found, static_cast<DWORD>(names.size()));
  m_entryNames.clear();
  for (DWORD i = 0; i < m_dwEntryCount; ++i)
    m_entryNames.emplace_back(names[i].szEntryName, zel::text::BoundedLength(names[i].szEntryName, RAS_MaxEntryName + 1));
  if (count != nullptr) *count = m_dwEntryCount;
  return true;
}

WString CRASCtrl::GetEntryName(DWORD index) const { return index < m_entryNames.size() ? m_entryNames[index] : WString(); }

DWORD CRASCtrl::EntrySize() const { return NewerPlatform() ? kRasEntryShortSize : kRasEntryLongSize; }

bool CRASCtrl::GetEntryDeviceName(const WString& entry, WString* deviceName) {
  DWORD size = 0;
  DWORD rc = Call(m_ras.m_pRasGetEntryProperties, nullptr, entry.c_str(), nullptr, &size, nullptr, nullptr);
  if (rc != ERROR_BUFFER_TOO_SMALL || size < sizeof(RASENTRYW)) {
    m_error.SetRasError(rc == ERROR_SUCCESS ? ERROR_INVALID_SIZE : rc, m_ras);
    return false;
  }
  RASENTRYW properties{};
  properties.dwSize = EntrySize();
  rc = Call(m_ras.m_pRasGetEntryProperties, nullptr, entry.c_str(), &properties, &size, nullptr, nullptr);
  if (rc != ERROR_SUCCESS) {
    m_error.SetRasError(rc, m_ras);
    return false;
  }
  *deviceName = WString(properties.szDeviceName, zel::text::BoundedLength(properties.szDeviceName, RAS_MaxDeviceName + 1));
  return true;
}

bool CRASCtrl::SetEntryDeviceName(const WString& entry, const WString& deviceName) {
  RASENTRYW properties{};
  properties.dwSize = EntrySize();
  DWORD size = sizeof properties;
  const DWORD rc = Call(m_ras.m_pRasGetEntryProperties, nullptr, entry.c_str(), &properties, &size, nullptr, nullptr);
  if (rc != ERROR_SUCCESS) {
    m_error.SetRasError(rc, m_ras);
    return false;
  }
  CopyText(properties.szDeviceName, RAS_MaxDeviceName + 1, deviceName);
  return WriteEntry(entry, properties);
}

bool CRASCtrl::WriteEntry(const WString& entry, const RASENTRYW& properties) {
  const DWORD rc =
      Call(m_ras.m_pRasSetEntryProperties, nullptr, entry.c_str(), &properties, properties.dwSize, nullptr, 0);
  if (rc != ERROR_SUCCESS) m_error.SetRasError(rc, m_ras);
  return rc == ERROR_SUCCESS;
}

bool CRASCtrl::GetEntryDialParams(const WString& entry, LPWSTR user, DWORD userChars, LPWSTR password,
                                  DWORD passwordChars, LPWSTR number, DWORD numberChars) {
  RASDIALPARAMSW params{};
  params.dwSize = sizeof params;
  CopyText(params.szEntryName, RAS_MaxEntryName + 1, entry);
  BOOL hasPassword = FALSE;
  const DWORD rc = Call(m_ras.m_pRasGetEntryDialParams, nullptr, &params, &hasPassword);
  if (rc != ERROR_SUCCESS) {
    m_error.SetRasError(rc, m_ras);
    return false;
  }
  bool fitted = true;
  const auto give = [&fitted](LPWSTR to, DWORD chars, const WCHAR* from, size_t fromChars) {
    if (to == nullptr) return true;
    const size_t length = zel::text::BoundedLength(from, fromChars);
    if (length + 1 > chars) return fitted = false;
    std::memcpy(to, from, length * sizeof(WCHAR));
    to[length] = u'\0';
    return true;
  };
  give(user, userChars, params.szUserName, UNLEN + 1);
  give(password, passwordChars, params.szPassword, PWLEN + 1);
  give(number, numberChars, params.szPhoneNumber, RAS_MaxPhoneNumber + 1);
  return fitted;
}

RASENTRYW CRASCtrl::BaseEntry(DWORD options, const WString& deviceType, const WString& deviceName) const {
  RASENTRYW properties{};
  properties.dwfOptions = options;
  properties.dwCountryID = 1;
  properties.dwCountryCode = 1;
  properties.dwfNetProtocols = RASNP_Ip;
  properties.dwFramingProtocol = RASFP_Ppp;
  CopyText(properties.szDeviceType, RAS_MaxDeviceType + 1, deviceType);
  CopyText(properties.szDeviceName, RAS_MaxDeviceName + 1, deviceName);
  return properties;
}

bool CRASCtrl::CreateModemEntry(const WString& entry, const WString& modemName, LPCWSTR number, bool useWizard) {
  const WString phone = number != nullptr ? WString(number) : WString(u" ");
  if (NewerPlatform()) {
    RASENTRYW properties = BaseEntry(kModemOptions, RASDT_Modem, modemName);
    properties.dwSize = kRasEntryShortSize;
    properties.dwType = RASET_Phone;
    CopyText(properties.szLocalPhoneNumber, RAS_MaxPhoneNumber + 1, phone);
    if (!WriteEntry(entry, properties)) return false;
    // RAS may take a moment before the entry names the modem: check, and write again.
    for (int check = 1; check <= kModemEntryChecks; ++check) {
      WString device;
      if (GetEntryDeviceName(entry, &device) && device == modemName) return true;
      if (check == kModemEntryChecks) break;
      Sleep(kModemEntryCheckPauseMs);
      if (!WriteEntry(entry, properties)) return false;
    }
    return false;
  }
  if (!useWizard) {
    RASENTRYW properties = BaseEntry(kOlderModemOptions, RASDT_Modem, modemName);
    properties.dwSize = kRasEntryLongSize;
    CopyText(properties.szLocalPhoneNumber, RAS_MaxPhoneNumber + 1, phone);
    return WriteEntry(entry, properties);
  }
  DWORD count = 0;
  if (!EnumEntries(&count)) return false;
  const std::vector<WString> before = m_entryNames;
  const DWORD rc = Call(m_ras.m_pRasCreatePhonebookEntry, static_cast<HWND>(nullptr), static_cast<LPCWSTR>(nullptr));
  if (rc != ERROR_SUCCESS) {
    m_error.SetRasError(rc, m_ras);
    return false;
  }
  if (!EnumEntries(&count)) return false;
  for (const WString& name : m_entryNames) {
    if (std::find(before.begin(), before.end(), name) != before.end()) continue;
    RASENTRYW properties{};
    properties.dwSize = kRasEntryLongSize;
    DWORD size = sizeof properties;
    if (Call(m_ras.m_pRasGetEntryProperties, nullptr, name.c_str(), &properties, &size, nullptr, nullptr) !=
        ERROR_SUCCESS)
      return false;
    CopyText(properties.szDeviceType, RAS_MaxDeviceType + 1, RASDT_Modem);
    CopyText(properties.szDeviceName, RAS_MaxDeviceName + 1, modemName);
    return WriteEntry(name, properties);
  }
  // The wizard made no entry: nothing was created.
  return false;
}

bool CRASCtrl::CreateSerialEntry(const WString& entry, const WString& deviceName) {
  if (!NewerPlatform()) return false;
  RASENTRYW properties = BaseEntry(kSerialOptions, RASDT_Serial, deviceName);
  properties.dwSize = kRasEntryShortSize;
  properties.dwType = RASET_Direct;
  return WriteEntry(entry, properties);
}

void CRASCtrl::SetDialNotify(RASCTRL_NOTIFY callback, void* context) {
  DialNotify& notify = TheDialNotify();
  std::lock_guard<std::mutex> hold(notify.lock);
  notify.callback = callback;
  notify.context = context;
}

void CRASCtrl::DialNotifier(UINT message, RASCONNSTATE state, DWORD error) {
  DialNotify& notify = TheDialNotify();
  // Held while the callback runs, so that a SetDialNotify cannot pull the context away.
  std::lock_guard<std::mutex> hold(notify.lock);
  if (notify.callback != nullptr) notify.callback(notify.context, message, state, error);
}

bool CRASCtrl::Dial(const WString& entry, const WString& user, const WString& password, HRASCONN* connection) {
  RASDIALPARAMSW params{};
  params.dwSize = sizeof params;
  CopyText(params.szEntryName, RAS_MaxEntryName + 1, entry);
  CopyText(params.szUserName, UNLEN + 1, user);
  CopyText(params.szPassword, PWLEN + 1, password);
  HRASCONN handle = nullptr;
  const DWORD rc = Call(m_ras.m_pRasDial, static_cast<const void*>(nullptr), static_cast<LPCWSTR>(nullptr),
                        static_cast<const RASDIALPARAMSW*>(&params), DWORD{0},
                        reinterpret_cast<void*>(&CRASCtrl::DialNotifier), &handle);
  if (rc != ERROR_SUCCESS) {
    m_error.SetRasError(rc, m_ras);
    return false;
  }
  if (connection != nullptr) *connection = handle;
  return true;
}

bool CRASCtrl::HangUp(HRASCONN connection) {
  RASCONNSTATUSW status{};
  status.dwSize = sizeof status;
  if (Call(m_ras.m_pRasGetConnectStatus, connection, &status) == ERROR_INVALID_HANDLE) return true;
  if (Call(m_ras.m_pRasHangUp, connection) != ERROR_SUCCESS) return true;
  const ULONGLONG deadline = GetTickCount64() + kHangUpLimitMs;
  while (Call(m_ras.m_pRasGetConnectStatus, connection, &status) != ERROR_INVALID_HANDLE &&
         GetTickCount64() < deadline)
    Sleep(kHangUpPollMs);
  return true;
}

DWORD CRASCtrl::DialDlg(const WString& entry, LPCWSTR number) {
  const PLATFORM_TYPE platform = CBtUtils::GetPlatformType();
  if (platform >= PLATFORM_WIN95 && platform <= PLATFORM_WINME) {
    WCHAR system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    const WString library = WString(system) + u"\\rnaui.dll";
    const WString command = u"RnaDial " + entry;
    return CBtUtils::RunDLLCommandAndWait(command.c_str(), library.c_str(), INFINITE, FALSE);
  }
  if (platform == PLATFORM_WINNT4 || platform == PLATFORM_UNKNOWN) return 0;
  RASDIALDLG dialog{};
  dialog.dwSize = sizeof dialog;
  dialog.hwndOwner = GetForegroundWindow();
  if (m_dialogs.m_pRasDialDlg == nullptr) {
    m_error.SetRasError(kMissingEntryPoint, m_ras);
    return 0;
  }
  const BOOL dialled = m_dialogs.m_pRasDialDlg(nullptr, entry.c_str(), number, &dialog);
  if (!dialled) m_error.SetRasError(dialog.dwError, m_ras);
  return static_cast<DWORD>(dialled);
}
