// ZELConfig's remote folder members: the listing and the send of files through the device's
// folder manager, and the queue-empty trampolines that report them to the caller.
#include <cstring>
#include <optional>

#include "api/instance_list.h"
#include "api/zel_apps.h"
#include "api/zel_config_internal.h"
#include "api/zel_config_state.h"
#include "core/bt_utils.h"
#include "core/lock.h"
#include "core/trace.h"
#include "ftp/command_state_mgr.h"
#include "ftp/connection_commands.h"
#include "ftp/device_folder_mgr.h"
#include "ftp/folder_item.h"
#include "platform/text/code_page.h"
#include "platform/window/window.h"

namespace orvapiM {
namespace {

constexpr std::uint32_t kRootFolderId = 0xFFFFFFFF;
constexpr int kDeviceNameChars = 260;

enum class TargetFailure { None, NoManager, NoItem, NoCommands, Busy };

struct FtpTarget {
  CFolderItem* pItem = nullptr;
  CBtnCommandStateMgr* pCommands = nullptr;
  std::uint32_t folderId = 0;
  // The queue's lock from the idle check until the caller's job has started (or was abandoned),
  // so that two callers cannot both find the queue idle and both start a job.
  std::optional<cLock> queueLock;
};

// The manager of the device, made from the device record's name when there is none.
CDeviceFolderMgr* FindOrAddFolderMgr(ZELConfig& config, const BYTE* bda) {
  if (CDeviceFolderMgr* pMgr = ZELAPPS_FindFolderMgr(bda)) return pMgr;
  CBTDevCfg record(DeviceKeyName(config).c_str());
  if (record.Read() != ERROR_SUCCESS) return nullptr;
  char szName[sizeof record.m_szName + 1] = {};
  std::memcpy(szName, record.m_szName, sizeof record.m_szName);
  WCHAR szWide[kDeviceNameChars] = {};
  CBtUtils::BtUtf8ToNative(szName, CP_UTF8, szWide, 0, kDeviceNameChars);
  return ZELAPPS_AddFolderMgr(bda, szWide, FALSE);
}

// The folder item of the id: the root's index stands for the root too.
CFolderItem* FindFolder(const BYTE* bda, std::uint32_t id) {
  if (CFolderItem* pItem = CFolderItem::FindFolderItem(bda, id)) return pItem;
  CDeviceFolderMgr* pMgr = ZELAPPS_FindFolderMgr(bda);
  CFolderItem* pRoot = pMgr ? pMgr->GetRootItem() : nullptr;
  return pRoot && pRoot->GetIndex() == id ? pRoot : nullptr;
}

// Finds the folder and its idle command manager, whose lock the target then holds. The listing
// state is cleared only once the queue is known to be idle, so that a refused request changes
// nothing.
TargetFailure FindFtpTarget(ZELConfig& config, const BYTE* bda, std::uint32_t id, FtpTarget* target) {
  if (id == kRootFolderId) {
    CDeviceFolderMgr* pMgr = FindOrAddFolderMgr(config, bda);
    if (pMgr == nullptr) return TargetFailure::NoManager;
    target->pItem = pMgr->GetRootItem();
    if (target->pItem == nullptr) return TargetFailure::NoItem;
    id = target->pItem->GetIndex();
  } else {
    target->pItem = FindFolder(bda, id);
    if (target->pItem == nullptr) return TargetFailure::NoItem;
  }
  target->folderId = id;
  target->pCommands = dynamic_cast<CBtnCommandStateMgr*>(target->pItem->GetFtpCommandMgr());
  if (target->pCommands == nullptr) return TargetFailure::NoCommands;
  target->queueLock.emplace(target->pCommands->GetLock());
  target->queueLock->Lock();
  if (!target->pCommands->IsFtpIdle()) return TargetFailure::Busy;
  target->pItem->SetState(CFolderItem::eNotListed);
  return TargetFailure::None;
}

// The trace texts of the failures of FindFtpTarget, as one member reports them.
struct TargetFailureTexts {
  LPCSTR noManager;
  LPCSTR noItem;
  LPCSTR noCommands;
  LPCSTR busy;
};

// FindFtpTarget on the instance's device with the failure traced: CONFIG_SUCCESS,
// noManagerResult when the device has no folder manager, FOLDER_ENUM_FAILED for the others.
ZEL_CONFIG_RETCODE PrepareFtpTarget(ZELConfig& config, ZELConfigState& s, std::uint32_t id,
                                    const TargetFailureTexts& texts, ZEL_CONFIG_RETCODE noManagerResult,
                                    FtpTarget* target) {
  BYTE bda[BD_ADDR_LEN];
  s.AddressBytes(bda);
  switch (FindFtpTarget(config, bda, id, target)) {
    case TargetFailure::None: return CONFIG_SUCCESS;
    case TargetFailure::NoManager:
      ZelTraceErr("%s", texts.noManager);
      return noManagerResult;
    case TargetFailure::NoItem: ZelTraceErr("%s", texts.noItem); break;
    case TargetFailure::NoCommands: ZelTraceErr("%s", texts.noCommands); break;
    case TargetFailure::Busy: ZelTraceErr("%s", texts.busy); break;
  }
  return FOLDER_ENUM_FAILED;
}

// A command that did not start leaves no completion hook and an idle queue behind.
void AbandonFtpCommand(const FtpTarget& target) {
  ZELAPPS_SetRefreshAppCb(nullptr);
  target.pCommands->SetCurrentAppState(CBtnCommandStateMgr::eIdle);
}

CBtnCommandStateMgr* CommandsOf(const BYTE* bda) {
  CDeviceFolderMgr* pMgr = ZELAPPS_FindFolderMgr(bda);
  return pMgr ? dynamic_cast<CBtnCommandStateMgr*>(pMgr->GetFtpCommandMgr()) : nullptr;
}

// The refresh hook is process-wide and the current instance is the last caller's: another
// device's queue emptying reaches this instance too. Its own job has ended only once its
// device's queue is idle.
CBtnCommandStateMgr* IdleCommandsOf(const BYTE* bda) {
  CBtnCommandStateMgr* pCommands = CommandsOf(bda);
  return pCommands != nullptr && pCommands->IsFtpIdle() ? pCommands : nullptr;
}

}  // namespace

ZEL_CONFIG_RETCODE ZELConfig::GetFolderEnumeration(std::uint32_t dwCurrentFolderID, _onFTPRefresh refreshCallback,
                                                   const UserData& userData) {
  ZELConfigState& s = *m_state;
  m_dwLastError = CONFIG_SUCCESS;
  static constexpr TargetFailureTexts kTexts{"ZELConfig::GetFolderEnumeration.  Failed to get folder Manager",
                                             "ZELConfig::GetFolderEnumeration.  Failed to get folder item",
                                             "ZELConfig::GetFolderEnumeration.  Failed to get command state mgr",
                                             "ZELConfig::GetFolderEnumeration.  FTP is not idle"};
  FtpTarget target;
  if (const ZEL_CONFIG_RETCODE rc = PrepareFtpTarget(*this, s, dwCurrentFolderID, kTexts, FOLDER_ENUM_FAILED, &target);
      rc != CONFIG_SUCCESS)
    return rc;
  m_dwCurrentInstance = s.m_dwInstanceIndex;
  m_dwCurrentFolderID = target.folderId;
  {
    std::lock_guard<std::mutex> hold(s.m_callbackLock);
    s._refreshCallback = std::move(refreshCallback);
    s.m_ftpuserData = userData;
  }
  ZELAPPS_SetRefreshAppCb(&ZELConfig::RefreshCb);
  if (!target.pCommands->ExecuteFolderListingCmd(target.pItem, CBtnFolderListing::eThisFolder, false)) {
    ZelTraceErr("ZELConfig::GetFolderEnumeration.  Error executing folder listing cmd");
    AbandonFtpCommand(target);
    return FOLDER_ENUM_FAILED;
  }
  return m_dwLastError;
}

ZEL_CONFIG_RETCODE ZELConfig::SendFilesToDestination(std::uint32_t destFolderID,
                                                     const std::vector<std::u16string>& fileAndfolderNames,
                                                     _onFTPSendCompletion sendCompletionCallback,
                                                     const UserData& userData) {
  ZELConfigState& s = *m_state;
  m_dwLastError = CONFIG_SUCCESS;
  static constexpr TargetFailureTexts kTexts{"ZELConfig::SendFilesToDestination Error in getting foldermgr",
                                             "ZELConfig::SendFilesToDestination Error in getting folder item",
                                             "ZELConfig::SendFilesToDestination Error in getting Command State Mgr",
                                             "ZELConfig::SendFilesToDestination FTP is not idle!"};
  FtpTarget target;
  if (const ZEL_CONFIG_RETCODE rc = PrepareFtpTarget(*this, s, destFolderID, kTexts, FTP_SEND_FAILED, &target);
      rc != CONFIG_SUCCESS)
    return rc;
  m_dwCurrentInstance = s.m_dwInstanceIndex;
  {
    std::lock_guard<std::mutex> hold(s.m_callbackLock);
    s._ftpSendCompleteCallback = std::move(sendCompletionCallback);
    s.m_ftpuserData = userData;
  }
  ZELAPPS_SetRefreshAppCb(&ZELConfig::SendCompleteCb);
  const std::vector<WString> paths(fileAndfolderNames.begin(), fileAndfolderNames.end());
  target.pCommands->SetOwnerWindow(GetFocus());
  if (!target.pCommands->ExecutePutFileFolderCmd(target.pItem, paths, false)) {
    AbandonFtpCommand(target);
    ZelTraceErr("ZELConfig::SendFilesToDestination Execute Put File Folder Command Failed!");
    return FOLDER_ENUM_FAILED;
  }
  return m_dwLastError;
}

void ZELConfig::RefreshCb() {
  if (InstancePin pin = ConfigList().Pin(m_dwCurrentInstance.load())) pin->RefreshCallback();
}

void ZELConfig::SendCompleteCb() {
  if (InstancePin pin = ConfigList().Pin(m_dwCurrentInstance.load())) pin->FTPSendCompleteCallback();
}

void ZELConfig::RefreshCallback() {
  ZELConfigState& s = *m_state;
  if (s.ShuttingDown()) return;
  BYTE bda[BD_ADDR_LEN];
  s.AddressBytes(bda);
  if (IdleCommandsOf(bda) == nullptr) return;
  const std::uint32_t folderId = m_dwCurrentFolderID.load();
  std::vector<std::uint32_t> folderIDs;
  std::vector<std::u16string> folderNames;
  if (CFolderItem* pFolder = FindFolder(bda, folderId)) {
    std::vector<CFolderItem*> all;
    pFolder->GetAllChildren(all);
    for (CFolderItem* pItem : all) {
      if (!pItem->IsFolder()) continue;
      folderIDs.push_back(pItem->GetIndex());
      folderNames.emplace_back(pItem->GetDisplayNameW());
    }
  }
  _onFTPRefresh callback;
  UserData userData;
  {
    std::lock_guard<std::mutex> hold(s.m_callbackLock);
    callback = s._refreshCallback;
    userData = s.m_ftpuserData;
  }
  if (callback) callback(s.m_myBDA.load(), folderId, folderIDs, folderNames, userData);
}

void ZELConfig::FTPSendCompleteCallback() {
  ZELConfigState& s = *m_state;
  if (s.ShuttingDown()) return;
  BYTE bda[BD_ADDR_LEN];
  s.AddressBytes(bda);
  CBtnCommandStateMgr* pCommands = IdleCommandsOf(bda);
  if (pCommands == nullptr) return;
  // The send's own result: the first failure of the put job, 0 when every step succeeded.
  const DWORD dwResult = pCommands->GetJobResult();
  _onFTPSendCompletion callback;
  UserData userData;
  {
    std::lock_guard<std::mutex> hold(s.m_callbackLock);
    callback = s._ftpSendCompleteCallback;
    userData = s.m_ftpuserData;
  }
  if (callback) callback(s.m_myBDA.load(), static_cast<std::int32_t>(dwResult), userData);
}

}  // namespace orvapiM
