// The hidden top-level window of a job's progress window: when the stack server goes down or
// comes back ("WM_Stackserver_Down" / "WM_Stackserver_Resume") it has its owner close the
// job's connection.
#pragma once

#include "ftp/file_transfer_owner.h"
#include "platform/base/win_types.h"

inline constexpr WCHAR FILETRANSFER_WND_CLASS[] = u"FILETRANSFER_WND_CLASS";
inline constexpr WCHAR FILETRANSFER_WND_NAME[] = u"FILETRANSFER_WND_NAME";

// The window on the calling thread with pOwner as its user data, or NULL (traced).
HWND FileTransfer_CreateWnd(IFileTransferOwner* pOwner);
LRESULT FileTransfer_WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Forgets the owner (a message still queued finds none) and closes the window: destroyed
// at once on its own thread, asked to close (WM_CLOSE) from any other.
void FileTransfer_CloseWnd(HWND hwnd);
