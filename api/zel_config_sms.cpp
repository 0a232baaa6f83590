// ZELConfig's SMS members: the device record's MAP start-up value, whether the SMS button
// shows, and the SMS editor with its shortcut.
#include "api/sms_shortcut.h"
#include "api/zel_config_internal.h"
#include "api/zel_config_state.h"
#include "config/device_settings.h"
#include "config/general_settings.h"
#include "core/bt_utils.h"
#include "core/trace.h"
#include "platform/file/file_attributes.h"
#include "platform/file/file_ops.h"
#include "platform/kernel/handle_table.h"
#include "platform/kernel/sync.h"
#include "platform/kernel/wait_codes.h"
#include "platform/process/process.h"
#include "platform/registry/registry.h"
#include "platform/shell/shell_execute.h"
#include "platform/window/window_position.h"
#include "platform/base/win_error.h"
#include "platform/text/format.h"

namespace orvapiM {
namespace {
constexpr BYTE kMajorClassPhone = 2;
constexpr BYTE kMinorCellular = 0x04;
constexpr BYTE kMinorSmartPhone = 0x0C;
constexpr DWORD kSmsUnknown = 0;
constexpr DWORD kSmsNotSupported = 2;
constexpr int kSmsWaitPasses = 3;
constexpr DWORD kSmsWaitMs = 3000;

WString KeyText(const BYTE* bda) {
  return zel::text::FormatW(u"%02x:%02x:%02x:%02x:%02x:%02x", bda[0], bda[1], bda[2], bda[3], bda[4], bda[5]);
}
}  // namespace

void ZELConfig::MAPSaveConfig(std::uint32_t bConnect) {
  ZelTrace("+ZELConfig::SaveSmsConfig");
  BYTE bda[6];
  m_state->AddressBytes(bda);
  CBTDevCfg record(KeyText(bda).c_str());
  const DWORD rc = record.Read();
  m_dwExtendedError = rc;
  if (rc != ERROR_SUCCESS) return;
  record.m_dwConnectMapAtStartup = bConnect;
  const DWORD saved = record.Save();
  if (saved != ERROR_SUCCESS) m_dwExtendedError = saved;  // a failed save is not hidden
}

bool ZELConfig::ShowSmsUI() {
  CBTGeneralCfg general;
  general.SetBaseKey(HKEY_LOCAL_MACHINE);
  general.Read();  // unreadable: the default, SMS enabled
  if (general.m_dwEnableSMS == 0) return false;
  BYTE bda[6];
  m_state->AddressBytes(bda);
  CBTDevCfg record(KeyText(bda).c_str());
  if (record.Read() != ERROR_SUCCESS) return false;
  const BYTE major = record.m_abDevClass[1] & 0x1F;
  const BYTE minor = record.m_abDevClass[2] & 0xFC;
  if (major != kMajorClassPhone || (minor != kMinorCellular && minor != kMinorSmartPhone)) return false;
  return CBTDevCfg::ReadDwordValue(bda, u"SmsSupported") < kSmsNotSupported;
}

ZEL_CONFIG_RETCODE ZELConfig::LaunchSmsUI() {
  BYTE bda[6];
  m_state->AddressBytes(bda);
  const WString installDir = SmsInstallFolder();
  const WString program = installDir + ZEL_SMS_EDITOR_FILE;
  DWORD support = CBTDevCfg::ReadDwordValue(bda, u"SmsSupported");
  if (support == kSmsUnknown) {
    if (MAPConnectMessageServer() == SMS_ERROR_CONNECT) return SMS_ERROR_CONNECT;
    const WString key = u"Software\\VELTRIX\\BTConfig\\Devices\\" + KeyText(bda);
    HKEY hKey = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS) return SMS_ERROR_CONNECT;
    HANDLE changed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!changed) {
      RegCloseKey(hKey);
      return SMS_ERROR_CONNECT;
    }
    for (int pass = 0; pass < kSmsWaitPasses && support == kSmsUnknown; ++pass) {
      // Reset before each request: a manual-reset event left set would end every later wait at once.
      ResetEvent(changed);
      if (RegNotifyChangeKeyValue(hKey, TRUE, REG_NOTIFY_CHANGE_LAST_SET, changed, TRUE) != ERROR_SUCCESS) break;
      const DWORD wait = WaitForSingleObject(changed, kSmsWaitMs);
      if (wait != WAIT_OBJECT_0 && wait != WAIT_TIMEOUT) break;
      support = CBTDevCfg::ReadDwordValue(bda, u"SmsSupported");
    }
    CloseHandle(changed);
    RegCloseKey(hKey);
  }
  WString target = program;
  WString arguments = SmsEditorArguments(bda);
  if (CBtUtils::IsOSWin7()) {
    WCHAR link[MAX_PATH] = {};
    if (SmsShortcutFile(bda, link, MAX_PATH)) {
      if (GetFileAttributesW(link) == INVALID_FILE_ATTRIBUTES) SMSCreatelink(bda);
      target = link;
      arguments.clear();
    }
  }
  if (support == kSmsNotSupported) {
    ZelTrace("ZELConfig::LaunchSmsUI : BTSMS_SUPPORT_STATUS_NO");
    return SMS_NOT_SUPPORTED;
  }
  if (support == kSmsUnknown) ZelTrace("ZELConfig::LaunchSmsUI : BTSMS_SUPPORT_STATUS_UNKNOWN");
  ShellExecuteW(GetDesktopWindow(), u"open", target.c_str(), arguments.empty() ? nullptr : arguments.c_str(),
                installDir.c_str(), SW_SHOWNORMAL);
  return CONFIG_SUCCESS;
}

void ZELConfig::TermidateSmsUI() {
  HANDLE process = CBtUtils::OpenProcessByName(ZEL_SMS_EDITOR_FILE, PROCESS_ALL_ACCESS);
  if (!process) return;
  TerminateProcess(process, 0);
  CloseHandle(process);
}

void ZELConfig::MapDeleteLink() {
  BYTE bda[6];
  m_state->AddressBytes(bda);
  WCHAR link[MAX_PATH] = {};
  if (SmsShortcutFile(bda, link, MAX_PATH)) DeleteFileW(link);
}

}  // namespace orvapiM
