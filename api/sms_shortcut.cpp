// The SMS shortcut: its path from the phone's name, and the shell link behind it.
#include "api/sms_shortcut.h"

#include <cstring>

#include "config/install_settings.h"
#include "config/safe_key_name.h"
#include "desktop/icon_index_storage.h"
#include "platform/base/win_error.h"
#include "platform/file/known_folders.h"
#include "platform/file/path_map.h"
#include "platform/shell/shell_link.h"
#include "platform/text/format.h"
#include "platform/text/utf.h"
#include "stack/ms_device_info.h"

namespace orvapiM {
namespace {
constexpr WCHAR kPinnedFolder[] = u"Internet Explorer\\Quick Launch\\User Pinned\\Sms ";

// The phone's name as a file name: besides what key names refuse, the characters file names
// cannot hold, and ".." that would climb out of the folder.
WString SafeFileName(const WString& name) {
  WString safe = zel::config::MakeSafeKeyName(name);
  for (auto& c : safe)
    if (c == u':' || c == u'*' || c == u'?' || c == u'<' || c == u'>' || c == u'|') c = u'_';
  for (size_t at = safe.find(u".."); at != WString::npos; at = safe.find(u"..", at)) safe.replace(at, 2, u"__");
  return safe;
}
}  // namespace

WString SmsEditorArguments(const BYTE* bda) {
  return zel::text::FormatW(u" /deviceAddr=%02x%02x%02x%02x%02x%02x", bda[0], bda[1], bda[2], bda[3], bda[4], bda[5]);
}

WString SmsInstallFolder() {
  CBTInstallCfg install;
  if (install.Read() != ERROR_SUCCESS) return {};
  return WString(install.m_szInstallDir);
}

bool SmsShortcutFile(const BYTE* bda, LPWSTR path, DWORD length) {
  if (!bda || !path || length == 0) return false;
  DEV_CLASS cls = {};
  BD_NAME name = {};
  MsGetDeviceInfo(bda, cls, name);
  const auto* bytes = reinterpret_cast<const char*>(name);
  const WString deviceName = zel::text::Utf8ToUtf16(std::string_view(bytes, strnlen(bytes, sizeof name)));
  WCHAR programs[MAX_PATH] = {};
  if (SHGetFolderPathW(nullptr, CSIDL_PROGRAMS | CSIDL_FLAG_DONT_VERIFY, nullptr, SHGFP_TYPE_CURRENT, programs) != S_OK)
    return false;
  WString folder(programs);
  const size_t windows = folder.find(u"Windows");
  if (windows != WString::npos) folder.resize(windows);
  // The original's name ends in ".lnk " and the file system drops the blank; the path here is
  // what the file system keeps, so that existence checks and deletes agree with it.
  const WString full = folder + kPinnedFolder + SafeFileName(deviceName) + u".lnk";
  if (full.size() >= length || full.size() >= MAX_PATH) return false;
  std::memcpy(path, full.c_str(), (full.size() + 1) * sizeof(WCHAR));
  return true;
}

HRESULT CreateLink(LPCWSTR target, LPCWSTR linkPath, LPCWSTR arguments, LPCWSTR description, LPCWSTR iconLibrary,
                   int iconIndex, LPCWSTR workingFolder) {
  zel::shell::ShellLink link;
  HRESULT hr = link.SetPath(target);
  if (hr == S_OK) hr = link.SetDescription(description);
  if (hr == S_OK) hr = link.SetIconLocation(iconLibrary, iconIndex);
  if (hr == S_OK) hr = link.SetArguments(arguments);
  if (hr == S_OK) hr = link.SetWorkingDirectory(workingFolder);
  if (hr == S_OK) hr = link.Save(linkPath, TRUE);
  return hr;
}

bool SMSCreatelink(const BYTE* bda) {
  WCHAR link[MAX_PATH] = {};
  if (!SmsShortcutFile(bda, link, MAX_PATH)) return false;
  const WString folder = SmsInstallFolder();
  const WString target = folder + ZEL_SMS_EDITOR_FILE;
  const WString icons = folder + u"zelres.dll";
  UINT index = 0;
  // Without the icon index (the resource library missing) the shortcut takes the first icon.
  if (!GetIconIndexForDeviceIcon(icons.c_str(), IDI_SMS_SHORTCUT_ICON, &index)) index = 0;
  const WString arguments = SmsEditorArguments(bda);
  // The pinned folder of the taskbar may not be there yet.
  std::string host;
  const WString linkText(link);
  if (zel::file::ToHostPath(linkText.substr(0, linkText.rfind(u'\\')), &host) != ERROR_SUCCESS ||
      zel::file::MakeHostDirectories(host) != ERROR_SUCCESS)
    return false;
  return CreateLink(target.c_str(), link, arguments.c_str(), u"", icons.c_str(), static_cast<int>(index),
                    folder.c_str()) == S_OK;
}

}  // namespace orvapiM
