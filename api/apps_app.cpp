// The application object's start-up and exit, its SDK object and its application settings.
#include "api/apps_app.h"

#include <algorithm>

#include "api/apps_trace.h"
#include "config/settings_iterators.h"
#include "core/bt_utils.h"
#include "core/resource_module.h"
#include "platform/base/win_error.h"
#include "platform/module/icon.h"
#include "platform/registry/registry.h"
#include "platform/system/locale_info.h"
#include "platform/text/code_page.h"

namespace orvapiM {
namespace {

// Starts and stops the bridge's application object and guards what it holds. InitInstance reads
// the trace flag, reloads the application entries, drops an SDK object left from an earlier start
// and reads the locale data before it ends the exiting state; ExitInstance sets that state first
// and then releases. The SDK object, the entry list and the separator share m_lock, which is not
// recursive, so a method must leave it before calling another that takes it.
constexpr WCHAR kAppsDebugKey[] = u"Software\\Veltrix\\BtConfig\\Debug";
constexpr UINT kUtf8CodePage = 65001;
constexpr UINT kWesternCodePage = 1252;
constexpr DWORD kLanAccessUuid = 0x1102;
constexpr DWORD kLanAccessCopies[] = {0x1116, 0x1117, 0x1115};  // NAP, GN, PANU

void ReadAppsTraceFlag() {
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kAppsDebugKey, 0, CfgReadAccess(), &hKey) != ERROR_SUCCESS) return;
  DWORD value = 0;
  DWORD type = REG_NONE;
  DWORD cb = sizeof value;
  // Only a REG_DWORD of full size is taken; a missing value or another type leaves the flag as it
  // was.
  if (RegQueryValueExW(hKey, u"BtAppsTraceFlag", nullptr, &type, reinterpret_cast<BYTE*>(&value), &cb) ==
          ERROR_SUCCESS &&
      type == REG_DWORD && cb == sizeof value)
    g_dwAppsTraceFlag = value;
  RegCloseKey(hKey);
}

// "%d" of the text: an optional sign and decimal digits; false when there are none.
bool ParseDecimal(const WCHAR* text, UINT* value) {
  const WCHAR* p = text;
  const bool negative = *p == u'-';
  if (*p == u'-' || *p == u'+') ++p;
  if (*p < u'0' || *p > u'9') return false;
  // The bound on n ends the loop long before a long long could overflow. "1252" gives 1252, "12x"
  // gives 12, and "-1" wraps to 0xFFFFFFFF in the UINT.
  long long n = 0;
  for (; *p >= u'0' && *p <= u'9' && n < 0x7FFFFFFF; ++p) n = n * 10 + (*p - u'0');
  *value = static_cast<UINT>(negative ? -n : n);
  return true;
}

// Callers hold m_lock. The callbacks go before the object does, and the pointer is left null so
// that GetOrvApi can create a new object later.
void ReleaseOrvApi(std::unique_ptr<COrvAPI>& api) {
  if (api == nullptr) return;
  api->ClearAllCallbacks();
  api.reset();
}

}  // namespace

BOOL CZelAppsApp::InitInstance() {
  AppsTrace(u"CZelAppsApp::InitInstance");
  ReadAppsTraceFlag();
  LoadAppConfigs();
  {
    // A second start-up releases the object of the first rather than losing it.
    std::lock_guard<std::mutex> hold(m_lock);
    ReleaseOrvApi(m_pOrvApi);
  }
  ReadLocale();
  m_nTextCodePage = IsValidCodePage(kUtf8CodePage) ? kUtf8CodePage : kWesternCodePage;
  m_fExiting = 0;
  return TRUE;
}

int CZelAppsApp::ExitInstance() {
  AppsTrace(u"CZelAppsApp::ExitInstance");
  // Set before anything is released, so that threads asking IsExiting see it while the teardown
  // runs.
  m_fExiting = 1;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    ReleaseOrvApi(m_pOrvApi);
  }
  ClearAppConfigs();
  DeleteAllFolderMgrs();
  return 1;
}

void CZelAppsApp::ReadLocale() {
  WCHAR separator[APPS_THOUSANDS_SEPARATOR_CHARS + 1] = {};
  std::lock_guard<std::mutex> hold(m_lock);
  // The buffer starts zeroed and is copied whole, so the member stays terminated. The fallback
  // copies two characters, the comma and its terminator.
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, separator, static_cast<int>(std::size(separator))) > 0)
    std::copy(std::begin(separator), std::end(separator), m_szThousandsSeparator);
  else
    std::copy_n(u",", 2, m_szThousandsSeparator);
  WCHAR codePage[16] = {};
  UINT parsed = 0;
  m_nAnsiCodePage = GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE, codePage,
                                   static_cast<int>(std::size(codePage))) > 0 &&
                            ParseDecimal(codePage, &parsed)
                        ? parsed
                        : APPS_DEFAULT_ANSI_CODE_PAGE;
}

WString CZelAppsApp::ThousandsSeparator() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_szThousandsSeparator;
}

// The lock is held through the connection attempt, so concurrent first callers wait and share one
// object. A failed attempt is not repeated by later calls, only after the object has been
// released. The pointer is valid until that release.
COrvAPI* CZelAppsApp::GetOrvApi() {
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_pOrvApi == nullptr) {
    m_pOrvApi = std::make_unique<COrvAPI>();
    const OrvRc rc = m_pOrvApi->ConnectToServer(TRUE, 60, FALSE, FALSE);
    if (rc != ORV_SUCCESS) AppsTrace(u"CZelAppsApp ConnectToServer failed %d", rc);
  }
  return m_pOrvApi.get();
}

void CZelAppsApp::CloseOrvApi() {
  std::lock_guard<std::mutex> hold(m_lock);
  AppsTrace(u"CZelAppsApp::CloseOrvApi: m_pOrvApi=%p", static_cast<void*>(m_pOrvApi.get()));
  ReleaseOrvApi(m_pOrvApi);
}

// The new list is built without the lock and moved in at the end; until then readers find an empty
// list. An entry that cannot be read is skipped.
void CZelAppsApp::LoadAppConfigs() {
  ClearAppConfigs();
  std::vector<std::unique_ptr<CBTAppCfg>> configs;
  CBTAppsCfgIterator entries;
  WCHAR name[CFG_KEY_CHARS] = {};
  while (entries.GetNext(name)) {
    auto config = std::make_unique<CBTAppCfg>(name);
    if (config->Read() != ERROR_SUCCESS) continue;
    const bool lanAccess = config->m_dwUUID == kLanAccessUuid;
    configs.push_back(std::move(config));
    if (!lanAccess) continue;
    for (DWORD uuid : kLanAccessCopies) {
      // Each copy is read afresh under the same name, then given its own UUID and matching GUID.
      // One 0x1102 entry thus becomes four, in the order 0x1102, 0x1116, 0x1117, 0x1115.
      auto copy = std::make_unique<CBTAppCfg>(name);
      if (copy->Read() != ERROR_SUCCESS) continue;
      copy->m_dwUUID = uuid;
      CBtUtils::MapUuidToGuid(uuid, &copy->m_guid);
      configs.push_back(std::move(copy));
    }
  }
  std::lock_guard<std::mutex> hold(m_lock);
  m_arrAppConfigs = std::move(configs);
}

void CZelAppsApp::ClearAppConfigs() {
  std::lock_guard<std::mutex> hold(m_lock);
  m_arrAppConfigs.clear();
}

// Existing elements of configs are kept. The pointers hold only until the list is next loaded or
// cleared.
void CZelAppsApp::GetAppConfigs(std::vector<CBTAppCfg*>& configs) const {
  std::lock_guard<std::mutex> hold(m_lock);
  for (const auto& config : m_arrAppConfigs) configs.push_back(config.get());
}

void CZelAppsApp::CreateAppsWindow() { m_pAppsWnd = std::make_unique<CZelAppsWindow>(); }

HICON CZelAppsApp::LoadAppsIcon(UINT id) {
  HICON icon = LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id));
  AppsTrace(u"LoadIcon %d", static_cast<int>(reinterpret_cast<INT_PTR>(icon)));
  return icon;
}

CZelAppsApp& TheZelAppsApp() {
  // Never destroyed: the SDK object it may hold must not outlive the stack server it talks
  // to, and static destruction order cannot promise that.
  static CZelAppsApp* app = new CZelAppsApp;
  return *app;
}

}  // namespace orvapiM
