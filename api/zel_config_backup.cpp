// ZELConfig's backup and restore members over the session layer of pim/: the object types a
// phone offers, a backup into a dated session folder below the backup root, restore by object
// push, and the folder helpers. The session folder is made of the device's name as one safe
// path component and is never one an earlier backup made.
#include "api/pim_trampolines.h"
#include "api/trampolines.h"
#include "api/zel_config_state.h"
#include "core/package_library_path.h"
#include "core/trace.h"
#include "platform/base/last_error.h"
#include "package/setup_library/setup_library.h"
#include "pim/backup_session.h"
#include "pim/wide_text_utils.h"
#include "platform/file/directory_ops.h"
#include "platform/file/file_attributes.h"
#include "platform/kernel/clock.h"
#include "platform/module/module.h"
#include "platform/text/code_page.h"
#include "platform/text/format.h"

namespace orvapiM {
namespace {

constexpr OrvRc kHfpOrDunActive = 0x820001D0;
constexpr size_t kMaxNameChars = 100;
// Further backups in the same minute get "-2" ... in their folder's name.
constexpr int kMaxSameMinuteBackups = 99;

ZEL_CONFIG_RETCODE TypesFailure(OrvRc rc) {
  if (rc == BACKUP_ERROR_NO_LINK) return BACKUP_ERROR_CONNECT;
  if (rc == kHfpOrDunActive) return BACKUP_ERROR_HFP_DUN_ACTIVE;
  return BACKUP_ERROR_OBJECTGET;
}

bool IsFolder(const std::u16string& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The device's name as one path component: no separators, drive colons or other reserved
// characters, no "." or ".." (leading and trailing dots and blanks go), never empty.
std::u16string SafeFolderName(std::u16string name) {
  MakeValidFileName(&name);
  const size_t first = name.find_first_not_of(u". ");
  name = first == name.npos ? u"" : name.substr(first, name.find_last_not_of(u". ") - first + 1);
  if (name.size() > kMaxNameChars) name.resize(kMaxNameChars);
  return name.empty() ? u"Device" : name;
}

// Whether path lies strictly below root (both Windows paths; root ends with "\").
bool IsBelow(const std::u16string& path, const std::u16string& root) {
  if (root.empty() || path.size() <= root.size()) return false;
  for (size_t i = 0; i < root.size(); ++i)
    if (std::towlower(path[i]) != std::towlower(root[i])) return false;
  const std::u16string rest = path.substr(root.size());
  for (size_t start = 0; start <= rest.size();) {
    size_t end = rest.find(u'\\', start);
    if (end == rest.npos) end = rest.size();
    const std::u16string part = rest.substr(start, end - start);
    if (part == u"." || part == u"..") return false;
    start = end + 1;
  }
  return rest.find(u'/') == rest.npos && rest.find(u':') == rest.npos;
}

}  // namespace

bool ZELConfig::canBackupContacts() const { return (m_state->m_dwBackupRestoreObjects & 0x01) != 0; }
bool ZELConfig::canBackupCalendar() const { return (m_state->m_dwBackupRestoreObjects & 0x04) != 0; }
bool ZELConfig::canBackupNotes() const { return (m_state->m_dwBackupRestoreObjects & 0x10) != 0; }
bool ZELConfig::canBackupEmail() const { return (m_state->m_dwBackupRestoreObjects & 0x20) != 0; }
std::u16string ZELConfig::getBackupRestorePath() const { return m_state->m_strbackupRestorePath; }
std::u16string ZELConfig::getBackupSessionPath() const { return m_state->m_sBackupRestoreSessionPath; }

ZEL_CONFIG_RETCODE ZELConfig::GetBackupObjectTypes() {
  ZelTrace("+ZELConfig::GetBackupObjectTypes");
  ZELConfigState& s = *m_state;
  BYTE bda[BD_ADDR_LEN];
  s.AddressBytes(bda);
  const BackupHandle session = BackupRestoreInitialize(bda);
  if (session == 0) {
    ZelTraceErr("ZELConfig::GetBackupObjectTypes BackupRestoreInitialize failed");
    ZelTrace("-ZELConfig::GetBackupObjectTypes");
    return BACKUP_ERROR_INITIALIZE;
  }
  DWORD types = 0;
  const OrvRc rc = GetBackupRestoreObjectTypes(session, &types);
  ZEL_CONFIG_RETCODE result = CONFIG_SUCCESS;
  if (rc == ORV_SUCCESS) {
    s.m_dwBackupRestoreObjects = types;
  } else {
    ZelTraceErr("ZELConfig::GetBackupObjectTypes BackupRestoreInitialize GetBackupRestoreObjectTypes Error = 0x%x", rc);
    m_dwExtendedError = rc;
    result = TypesFailure(rc);
  }
  BackupRestoreUninitialize(session);
  ZelTrace("-ZELConfig::GetBackupObjectTypes");
  return result;
}

ZEL_CONFIG_RETCODE ZELConfig::BackupDevice(_BackupStatus statusCallback, _BackupObjectStatus objectCallback,
                                           const UserData& userData, bool fbackupNotes, bool fbackupContact,
                                           bool fbackupEmail, bool fbackupCalendar) {
  ZelTrace("+ZELConfig::BackupDevice");
  ZELConfigState& s = *m_state;
  const auto done = [&](ZEL_CONFIG_RETCODE result) {
    ZelTrace("-ZELConfig::BackupDevice");
    return result;
  };
  // The backup root comes with Initialize; without it there is nowhere to write.
  if (s.m_strbackupRestorePath.empty()) return done(BACKUP_ERROR_INITIALIZE);
  BYTE bda[BD_ADDR_LEN];
  s.AddressBytes(bda);
  const BackupHandle session = BackupRestoreInitialize(bda);
  if (session == 0) {
    ZelTraceErr("ZELConfig::BackupDevice - BackupRestoreInitialize failed");
    return done(BACKUP_ERROR_INITIALIZE);
  }
  s.m_hBackup = session;
  const auto close = [&](ZEL_CONFIG_RETCODE result) {
    BackupRestoreUninitialize(session);
    s.m_hBackup = 0;
    return done(result);
  };
  DWORD types = 0;
  if (const OrvRc rc = GetBackupRestoreObjectTypes(session, &types); rc != ORV_SUCCESS) {
    ZelTraceErr("ZELConfig::BackupDevice - GetBackupRestoreObjectTypes failed");
    m_dwExtendedError = rc;
    return close(TypesFailure(rc));
  }
  s.m_dwBackupRestoreObjects = types;
  {
    std::lock_guard<std::mutex> hold(s.m_callbackLock);
    s.m_backupStatusChange = std::move(statusCallback);
    s.m_backupObjectChange = std::move(objectCallback);
    s.m_backupUserData = userData;
  }

  SYSTEMTIME now{};
  GetLocalTime(&now);
  const std::u16string base =
      zel::text::FormatW(u"%s%s-%04d%02d%02d-%02d%02d", s.m_strbackupRestorePath.c_str(),
                         SafeFolderName(s.m_strDeviceName).c_str(), now.wYear, now.wMonth, now.wDay, now.wHour,
                         now.wMinute);
  BtCreateDirectory(s.m_strbackupRestorePath.c_str());
  std::u16string folder = base;
  bool created = false;
  for (int n = 1; n <= kMaxSameMinuteBackups && !created; ++n) {
    folder = n == 1 ? base : base + zel::text::FormatW(u"-%d", n);
    if (IsFolder(folder)) continue;  // an earlier backup's: never reused
    created = CreateDirectoryW(folder.c_str(), nullptr) != FALSE;
    if (!created) break;
  }
  if (!created) {
    ZelTraceErr("ZELConfig::BackupDevice - BackupObjects failed error = 0x%x", GetLastError());
    return close(BACKUP_ERROR_OBJECTGET);
  }
  CreateDirectoryW((folder + u"\\pb").c_str(), nullptr);
  CreateDirectoryW((folder + u"\\cal").c_str(), nullptr);
  s.m_sBackupRestoreSessionPath = folder;

  const DWORD bits = (fbackupNotes ? 0x10 : 0) | (fbackupContact ? 0x01 : 0) | (fbackupEmail ? 0x20 : 0) |
                     (fbackupCalendar ? 0x04 : 0);
  const OrvRc rc = BackupObjects(session, bits, folder.c_str(), BackupRestoreStatusExt, BackupRestoreObjectCallbackExt,
                                 IndexAsUserData(s.m_dwInstanceIndex));
  m_dwExtendedError = rc;
  if (rc != ORV_SUCCESS) {
    ZelTraceErr("ZELConfig::BackupDevice - BackupObjects failed error = 0x%x", rc);
    RemoveDirectoryW((folder + u"\\cal").c_str());
    // Only the folder this call made goes.
    RemoveFolderRecursive(folder);
    return close(rc == BACKUP_ERROR_NO_LINK ? BACKUP_ERROR_CONNECT : BACKUP_ERROR_OBJECTGET);
  }
  return close(CONFIG_SUCCESS);
}

ZEL_CONFIG_RETCODE ZELConfig::AbortBackupDevice() {
  ZelTrace("+ZELConfig::AbortBackupDevice");
  // The session stays BackupDevice's to close: it is still waiting in it.
  const OrvRc rc = AbortBackup(m_state->m_hBackup.load());
  if (rc != ORV_SUCCESS) ZelTraceErr("ZELConfig::AbortBackupDevice AbortBackup failed 0x%x", rc);
  ZelTrace("-ZELConfig::AbortBackupDevice");
  return CONFIG_SUCCESS;
}

void ZELConfig::FinishBackupEvent() {
  ZelTrace("+ZELConfig::FinishBackupEvent");
  SetBackupFinishEvent();
  ZelTrace("-ZELConfig::FinishBackupEvent");
}

ZEL_CONFIG_RETCODE ZELConfig::StartRestoreDevice() {
  ZelTrace("+ZELConfig::StartRestoreDevice");
  ZELConfigState& s = *m_state;
  BYTE bda[BD_ADDR_LEN];
  s.AddressBytes(bda);
  ZEL_CONFIG_RETCODE result = CONFIG_SUCCESS;
  if (s.m_hRestore != 0) {
    // A restore that was started and not stopped keeps its session.
    result = CONFIG_SUCCESS;
  } else if ((s.m_hRestore = BackupRestoreInitialize(bda)) == 0) {
    ZelTraceErr("ZELConfig::RestoreDevice - BackupRestoreInitialize failed");
    result = BACKUP_ERROR_INITIALIZE;
  } else {
    DWORD types = 0;
    OrvRc rc = GetBackupRestoreObjectTypes(s.m_hRestore, &types);
    if (rc == ORV_SUCCESS) rc = StartRestore(s.m_hRestore);
    if (rc != ORV_SUCCESS) {
      ZelTraceErr("ZELConfig::RestoreDevice GetBackupRestoreObjectTypes Error = 0x%x", rc);
      m_dwExtendedError = rc;
      // A session left open would refuse every later backup.
      StopRestore(s.m_hRestore);
      BackupRestoreUninitialize(s.m_hRestore);
      s.m_hRestore = 0;
      result = BACKUP_ERROR_CONNECT;
    }
  }
  ZelTrace("-ZELConfig::StartRestoreDevice");
  return result;
}

ZEL_CONFIG_RETCODE ZELConfig::RestoreDevice(const std::u16string& strRestoreObjectPath) {
  ZelTrace("+ZELConfig::RestoreDevice");
  ZEL_CONFIG_RETCODE result = CONFIG_SUCCESS;
  const OrvRc rc = RestoreObject(m_state->m_hRestore, strRestoreObjectPath.c_str());
  if (rc != ORV_SUCCESS) {
    ZelTraceErr("ZELConfig::RestoreDevice - RestoreObject failed error = 0x%x", rc);
    m_dwExtendedError = rc;
    result = RESTORE_ERROR_GENERAL;
  }
  ZelTrace("-ZELConfig::RestoreDevice");
  return result;
}

ZEL_CONFIG_RETCODE ZELConfig::StopRestoreDevice() {
  ZelTrace("+ZELConfig::StopRestoreDevice");
  ZELConfigState& s = *m_state;
  StopRestore(s.m_hRestore);
  BackupRestoreUninitialize(s.m_hRestore);
  s.m_hRestore = 0;
  ZelTrace("-ZELConfig::StopRestoreDevice");
  return CONFIG_SUCCESS;
}

void ZELConfig::BackupRestoreStatusChange(std::uint32_t dwObjectType, std::uint32_t nCurrent, std::uint32_t nTotal) {
  ZELConfigState& s = *m_state;
  if (!s.m_fInitialized) return;
  _BackupStatus callback;
  UserData userData;
  {
    std::lock_guard<std::mutex> hold(s.m_callbackLock);
    callback = s.m_backupStatusChange;
    userData = s.m_backupUserData;
  }
  if (callback) callback(s.m_myBDA.load(), dwObjectType, nCurrent, nTotal, userData);
}

void ZELConfig::BackupRestoreObjectCallback(std::uint32_t dwobjectType, std::uint32_t nAction, const char16_t* szName) {
  ZELConfigState& s = *m_state;
  if (!s.m_fInitialized) return;
  _BackupObjectStatus callback;
  UserData userData;
  {
    std::lock_guard<std::mutex> hold(s.m_callbackLock);
    callback = s.m_backupObjectChange;
    userData = s.m_backupUserData;
  }
  if (callback)
    callback(s.m_myBDA.load(), dwobjectType, nAction, szName != nullptr ? std::u16string(szName) : std::u16string(),
             userData);
}

bool ZELConfig::BtCreateDirectory(const char16_t* strFolderName) {
  if (strFolderName == nullptr || *strFolderName == u'\0') return false;
  std::u16string path = strFolderName;
  if (path.back() != u'\\') path += u'\\';
  for (size_t end = path.find(u'\\'); end != path.npos; end = path.find(u'\\', end + 1)) {
    const std::u16string prefix = path.substr(0, end + 1);
    if (IsFolder(prefix)) continue;
    if (!CreateDirectoryW(prefix.c_str(), nullptr)) break;
  }
  return IsFolder(path);
}

void ZELConfig::RemoveFolderRecursive(const std::u16string& strbackupPath) {
  // Only a folder below the backup root, and only when its ANSI form names it exactly.
  if (!IsBelow(strbackupPath, m_state->m_strbackupRestorePath)) return;
  BOOL lossy = FALSE;
  const int bytes = WideCharToMultiByte(CP_ACP, 0, strbackupPath.c_str(), static_cast<int>(strbackupPath.size()),
                                        nullptr, 0, nullptr, &lossy);
  if (bytes <= 0 || lossy) return;
  std::string ansi(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_ACP, 0, strbackupPath.c_str(), static_cast<int>(strbackupPath.size()), ansi.data(), bytes,
                      nullptr, nullptr);
  const PackageLibraryPath library = FindPackageLibrary(ZEL_SETUP_LIBRARY_NAME, PackageFolder::InstallDir);
  HMODULE module = LoadLibraryW(library.path.c_str());
  if (module == nullptr) return;
  auto directoryOp =
      reinterpret_cast<PFN_ZELSETUP_DirectoryOp>(GetProcAddress(module, ZEL_SETUP_DIRECTORY_OP_EXPORT));
  if (directoryOp != nullptr) {
    ZelTrace("Deleting Folder %s", ansi.c_str());
    directoryOp(ZELSETUP_DIROP_EMPTY_FOLDER, ansi.c_str(), "");
    RemoveDirectoryW(strbackupPath.c_str());
  }
  FreeLibrary(module);
}

}  // namespace orvapiM
