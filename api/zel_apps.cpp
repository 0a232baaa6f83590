// The entry points over the application object.
#include "api/zel_apps.h"

#include <vector>

#include "api/apps_app.h"
#include "api/apps_bridge_links.h"
#include "api/apps_resources.h"
#include "api/apps_trace.h"
#include "api/check_message_box.h"
#include "core/package_library_path.h"
#include "core/resource_module.h"
#include "platform/kernel/clock.h"
#include "platform/module/module.h"
#include "platform/module/resource.h"
#include "platform/ui/message_box.h"
#include "stack/ms_radio.h"

namespace orvapiM {
namespace {

// Exposes the single application object through free functions: start-up, callback registration
// and two message boxes. ZELAPPS_Init stores the module handle that the auto-configuration
// question later uses, so it belongs before that call. Texts for that question come from the
// resource library, with built-in English ones when it or a string is missing. The other box is
// shown only while the radio is up.
constexpr DWORD kBeforeMessageBoxMs = 100;

constexpr WCHAR kDefaultAutoConfigCaption[] = u"Dial-up Networking";
constexpr WCHAR kDefaultAutoConfigMessage[] =
    u"Auto connection to the Internet failed.\n\nYour phone might not support the auto configuration feature\nor "
    u"might not have a data plan that allows it to connect to the Internet,\nor your network provider might not be "
    u"present in the database.\nIf you do not want to use the Auto Connection option,\nyou can configure the "
    u"BluetoothConnection entry manually.";
constexpr WCHAR kDefaultAutoConfigCheckText[] = u"Do not use Auto Connect";
// 349 with its terminating NUL.
static_assert(std::size(kDefaultAutoConfigMessage) == 349);

// The extra element leaves room for the NUL, so maxChars characters fit. A null library, a missing
// string and an empty one all lead to the fallback.
WString LoadOr(HMODULE library, UINT id, size_t maxChars, LPCWSTR fallback) {
  std::vector<WCHAR> text(maxChars + 1);
  const int n = library != nullptr ? LoadStringW(library, id, text.data(), static_cast<int>(text.size())) : 0;
  return n > 0 ? WString(text.data(), static_cast<size_t>(n)) : WString(fallback);
}

}  // namespace

// The handle and the flag are stored before InitInstance and the window creation, so both steps
// already find them in the application object.
void ZELAPPS_Init(HINSTANCE hInstance, DWORD dwFlag) {
  CZelAppsApp& app = TheZelAppsApp();
  app.m_hInstance = hInstance;
  app.m_dwInitFlag = dwFlag;
  SetAppsInstanceHandle(hInstance);
  app.InitInstance();
  app.CreateAppsWindow();
  InstallFileBrowserLinks();
}

void ZELAPPS_SetRefreshAppCb(PFN_APPS_REFRESH pfn) { TheZelAppsApp().SetRefreshAppCb(pfn); }
void ZELAPPS_SetFtpCloseAppCb(PFN_APPS_FTP_CLOSE pfn) { TheZelAppsApp().SetFtpCloseAppCb(pfn); }
void ZELAPPS_SetFtpClosedAppCb(PFN_APPS_FTP_CLOSED pfn) { TheZelAppsApp().SetFtpClosedAppCb(pfn); }
void ZELAPPS_SetBrowseAppCb(PFN_APPS_BROWSE pfn) { TheZelAppsApp().SetBrowseAppCb(pfn); }
void ZELAPPS_SetItemCreatedAppCb(PFN_APPS_ITEM_CREATED pfn) { TheZelAppsApp().SetItemCreatedAppCb(pfn); }

DWORD ZELAPPS_AskAboutAutoConfiguration(HWND hWndOwner, DWORD* pdwResult) {
  // The result may be absent: every write to it is tested first.
  if (pdwResult != nullptr) *pdwResult = 0;
  const PackageLibraryPath path = FindResourceLibrary();
  // A failed load needs no branch of its own: LoadOr accepts null and supplies the default texts.
  HMODULE library = LoadLibraryW(path.path.c_str());
  const WString caption = LoadOr(library, IDS_AUTO_CONFIG_CAPTION, AUTO_CONFIG_TEXT_CHARS, kDefaultAutoConfigCaption);
  // The message limit is defined in bytes, hence the division to get characters.
  const WString message =
      LoadOr(library, IDS_AUTO_CONFIG_MESSAGE, AUTO_CONFIG_MESSAGE_BYTES / sizeof(WCHAR), kDefaultAutoConfigMessage);
  const WString checkText =
      LoadOr(library, IDS_AUTO_CONFIG_CHECK_TEXT, AUTO_CONFIG_TEXT_CHARS, kDefaultAutoConfigCheckText);
  // The texts are copies by now, so the library can go before the box is shown.
  if (library != nullptr) FreeLibrary(library);

  MSGBOXPARAMSW params{};
  params.cbSize = sizeof params;
  params.hwndOwner = hWndOwner;
  params.hInstance = TheZelAppsApp().m_hInstance;
  // The structure only borrows these pointers; message and caption must outlive the
  // CheckMessageBox call.
  params.lpszText = message.c_str();
  params.lpszCaption = caption.c_str();
  params.dwStyle = MB_ICONEXCLAMATION | MB_OK;
  BOOL checked = FALSE;
  CheckMessageBox(&params, checkText.c_str(), &checked);
  // The answer travels through pdwResult, 1 for a ticked box and 0 otherwise; the return value is
  // 1 in either case.
  if (pdwResult != nullptr) *pdwResult = checked ? 1 : 0;
  return 1;
}

// Adds a warning icon unless the information or stop bit is set: MB_YESNO (0x04) becomes 0x34,
// while MB_ICONSTOP (0x10) is returned as it is. A question icon (0x20) has neither bit and turns
// into the warning icon (0x30).
UINT AppsMessageBoxType(UINT uType) {
  // The warning icon holds the stop bit too, so a warning stays a warning.
  if ((uType & (MB_ICONINFORMATION | MB_ICONSTOP)) != 0) return uType;
  return uType | MB_ICONWARNING;
}

int ZELAPPS_BtMessageBox(const WString& strText, HWND hWndOwner, UINT uType) {
  Sleep(kBeforeMessageBoxMs);
  // The radio is tested after the pause, so a device that went down meanwhile suppresses the box.
  // The 0 returned then matches none of the button results of MessageBoxW.
  if (!MSIsRadioUp()) {
    AppsTrace(u"ZELAPPS_BtMessageBox not shown, device down");
    return 0;
  }
  AppsTrace(u"ZELAPPS_BtMessageBox %s", strText.c_str());
  const WString caption = AppsResourceString(IDS_APPS_MESSAGE_BOX_CAPTION);
  return MessageBoxW(hWndOwner, strText.c_str(), caption.c_str(), AppsMessageBoxType(uType));
}

// Only writes trace lines, the second when ZELAPPS_Init was given flag 0.
void ZelAppsHandleCallback() {
  AppsTrace(u"ZelAppsHandleCallback");
  // The module state is the library's own everywhere here: entering it changes nothing.
  if (TheZelAppsApp().m_dwInitFlag == 0) AppsTrace(u"AFX_MANAGE_STATE");
}

}  // namespace orvapiM
