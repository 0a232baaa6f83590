// CDeviceFolderMgr: the owner of one remote device's folder tree and of its command queue
// manager, with the handle of the device's current OBEX file-transfer connection.
#pragma once

#include "core/bt_types.h"
#include "platform/base/win_types.h"
#include "platform/kernel/sync.h"

class CFolderItem;
class ICommandStateMgr;

class CDeviceFolderMgr {
 public:
  // Creates the command manager through the installed factory (none without one).
  CDeviceFolderMgr();
  // Deletes the whole tree, then the command manager.
  virtual ~CDeviceFolderMgr();
  CDeviceFolderMgr(const CDeviceFolderMgr&) = delete;
  CDeviceFolderMgr& operator=(const CDeviceFolderMgr&) = delete;

  ICommandStateMgr* GetFtpCommandMgr();
  // Takes ownership of pRoot (a root item: no parent); an earlier root is deleted.
  void SetRootItem(CFolderItem* pRoot);
  CFolderItem* GetRootItem();
  void SetBdAddr(const BYTE* bdAddr);  // six bytes, most significant first
  void GetBdAddr(BYTE* bdAddr);
  DWORD GetFtpConnection();  // 0 while no connection is open
  void SetFtpConnection(DWORD hConnection);
  BOOL IsShellNotified();
  void SetShellNotified();

 private:
  CRITICAL_SECTION m_cs;
  CFolderItem* m_pRootItem = nullptr;
  BD_ADDR m_bdAddr = {};
  DWORD m_hFtpConnection = 0;
  ICommandStateMgr* m_pCommandMgr = nullptr;
  DWORD m_fShellNotified = 0;
};
