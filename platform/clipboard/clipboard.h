// The clipboard: one process-wide set of formats, each a global memory block the clipboard
// owns, opened by one thread at a time.
#pragma once

#include <string>
#include <vector>

#include "platform/base/win_types.h"

inline constexpr UINT CF_TEXT = 1;
inline constexpr UINT CF_UNICODETEXT = 13;
inline constexpr UINT CF_HDROP = 15;
inline constexpr DWORD ERROR_CLIPBOARD_NOT_OPEN = 1418;

// FALSE with ERROR_ACCESS_DENIED while another thread has it open.
BOOL OpenClipboard(HWND owner);
// FALSE with ERROR_CLIPBOARD_NOT_OPEN when the calling thread has not opened it.
BOOL CloseClipboard();
// Frees every format; the clipboard must be open.
BOOL EmptyClipboard();
// The clipboard owns the block from then on (replacing the format's earlier block); the
// clipboard must be open. Returns the block, NULL on failure.
HANDLE SetClipboardData(UINT format, HANDLE memory);
// The clipboard's own block (not to be freed); the clipboard must be open.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);

namespace zel::clipboard {

// Tests and tools: put a file drop (a DROPFILES block of wide paths) or any raw bytes as a
// format on the clipboard, replacing what it held; false when the block cannot be made.
bool PutFilesOnClipboard(const std::vector<std::u16string>& files);
bool PutBytesOnClipboard(UINT format, const std::vector<BYTE>& bytes);
// Empties the clipboard and closes it, whoever had it open.
void ResetClipboard();

}  // namespace zel::clipboard
