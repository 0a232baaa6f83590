// CFileTransferNotifyWnd: an invisible child of the job's owner window that aborts the
// running job when the owner window is destroyed, for as long as it is armed.
#pragma once

#include <atomic>
#include <memory>

#include "ftp/file_transfer_owner.h"
#include "platform/base/win_types.h"

inline constexpr UINT FILETRANSFER_NOTIFY_WND_ID = 7677;

class CFileTransferNotifyWnd {
 public:
  // A new armed window under hwndOwner, or NULL when it could not be made. The window keeps
  // the object alive until its last message, so a disarmed window costs nothing once closed.
  static std::shared_ptr<CFileTransferNotifyWnd> Create(IFileTransferOwner* pOwner, HWND hwndOwner);
  ~CFileTransferNotifyWnd();
  CFileTransferNotifyWnd(const CFileTransferNotifyWnd&) = delete;
  CFileTransferNotifyWnd& operator=(const CFileTransferNotifyWnd&) = delete;

  bool IsArmed() const { return m_fArmed.load(); }
  // Disarms it and closes the window (at once on its own thread, else through its queue).
  void DisarmAndClose();
  HWND GetSafeHwnd() const { return m_hwnd; }

 private:
  explicit CFileTransferNotifyWnd(IFileTransferOwner* pOwner) : m_pOwner(pOwner) {}
  void OnDestroy();
  static LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

  std::atomic<bool> m_fArmed{true};
  IFileTransferOwner* m_pOwner;
  HWND m_hwnd = nullptr;
};
