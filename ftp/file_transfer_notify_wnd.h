// CFileTransferNotifyWnd: an invisible child of the manager's owner window that aborts the
// running job when the owner window is destroyed, for as long as it is armed.
#pragma once

#include <atomic>
#include <memory>

#include "platform/base/win_types.h"

class CBtnCommandStateMgr;

inline constexpr UINT FILETRANSFER_NOTIFY_WND_ID = 7677;

class CFileTransferNotifyWnd {
 public:
  // A new armed window under hwndOwner, or NULL when it could not be made. The window keeps
  // the object alive until its last message, so a disarmed window costs nothing once closed.
  static std::shared_ptr<CFileTransferNotifyWnd> Create(CBtnCommandStateMgr* pMgr, HWND hwndOwner);
  ~CFileTransferNotifyWnd();
  CFileTransferNotifyWnd(const CFileTransferNotifyWnd&) = delete;
  CFileTransferNotifyWnd& operator=(const CFileTransferNotifyWnd&) = delete;

  bool IsArmed() const { return m_fArmed.load(); }
  // Disarms it and closes the window (at once on its own thread, else through its queue).
  void DisarmAndClose();
  HWND GetSafeHwnd() const { return m_hwnd; }

 private:
  CFileTransferNotifyWnd(CBtnCommandStateMgr* pMgr) : m_pMgr(pMgr) {}
  void OnDestroy();
  static LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

  std::atomic<bool> m_fArmed{true};
  CBtnCommandStateMgr* m_pMgr;
  HWND m_hwnd = nullptr;
};
