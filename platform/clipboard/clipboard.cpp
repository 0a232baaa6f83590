// The process-wide clipboard.
#include "platform/clipboard/clipboard.h"

#include <cstring>
#include <map>
#include <mutex>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/clipboard/clipboard_state.h"
#include "platform/clipboard/drop_files.h"
#include "platform/clipboard/global_memory.h"
#include "platform/kernel/thread.h"

namespace {

// Two separate guards: the mutex covers a single call, while openThread lasts from OpenClipboard
// to CloseClipboard across many calls.
struct Clipboard {
  std::mutex lock;
  DWORD openThread = 0;  // 0: closed
  // Owns its blocks: an entry that is removed or replaced must have its memory freed.
  std::map<UINT, HGLOBAL> formats;
};

Clipboard& TheClipboard() {
  static Clipboard clipboard;
  return clipboard;
}

// Lock held.
void FreeFormats(Clipboard& c) {
  for (auto& [format, memory] : c.formats) GlobalFree(memory);
  c.formats.clear();
}

// Lock held.
bool OpenedHere(const Clipboard& c) {
  if (c.openThread == GetCurrentThreadId()) return true;
  SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
  return false;
}

}  // namespace

BOOL OpenClipboard(HWND) {
  Clipboard& c = TheClipboard();
  std::lock_guard<std::mutex> hold(c.lock);
  // The thread that has it open may open it again, but opens are not counted, so a single
  // CloseClipboard ends them all.
  if (c.openThread != 0 && c.openThread != GetCurrentThreadId()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  c.openThread = GetCurrentThreadId();
  return TRUE;
}

// Closing only gives up the thread's claim; the formats stay for the next reader.
BOOL CloseClipboard() {
  Clipboard& c = TheClipboard();
  std::lock_guard<std::mutex> hold(c.lock);
  if (!OpenedHere(c)) return FALSE;
  c.openThread = 0;
  return TRUE;
}

BOOL EmptyClipboard() {
  Clipboard& c = TheClipboard();
  std::lock_guard<std::mutex> hold(c.lock);
  if (!OpenedHere(c)) return FALSE;
  FreeFormats(c);
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE memory) {
  Clipboard& c = TheClipboard();
  std::lock_guard<std::mutex> hold(c.lock);
  if (!OpenedHere(c)) return nullptr;
  // A block of size zero is refused like a null one. On this and the earlier failure the clipboard
  // has not taken the block, so the caller still owns it.
  if (memory == nullptr || GlobalSize(memory) == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  auto it = c.formats.find(format);
  // Setting the same block again must not free it, or the map would go on holding freed memory.
  if (it != c.formats.end() && it->second != memory) GlobalFree(it->second);
  c.formats[format] = memory;
  return memory;
}

// The pointer stays valid only until the format is replaced or the clipboard is emptied or reset,
// since each of those frees the block.
HANDLE GetClipboardData(UINT format) {
  Clipboard& c = TheClipboard();
  std::lock_guard<std::mutex> hold(c.lock);
  if (!OpenedHere(c)) return nullptr;
  auto it = c.formats.find(format);
  return it != c.formats.end() ? it->second : nullptr;
}

// Takes only the mutex, so it answers without the clipboard being open and while another thread
// has it open.
BOOL IsClipboardFormatAvailable(UINT format) {
  Clipboard& c = TheClipboard();
  std::lock_guard<std::mutex> hold(c.lock);
  return c.formats.count(format) != 0 ? TRUE : FALSE;
}

namespace zel::clipboard {

namespace detail {

// Copies the bytes under the mutex without opening the clipboard, so it works whichever thread has
// it open. No value means the format is absent, which differs from an empty vector.
std::optional<std::vector<BYTE>> FormatBytes(UINT format) {
  Clipboard& c = TheClipboard();
  std::lock_guard<std::mutex> hold(c.lock);
  auto it = c.formats.find(format);
  if (it == c.formats.end()) return std::nullopt;
  std::vector<BYTE> bytes(GlobalSize(it->second));
  if (!bytes.empty()) {
    std::memcpy(bytes.data(), GlobalLock(it->second), bytes.size());
    GlobalUnlock(it->second);
  }
  return bytes;
}

}  // namespace detail

bool PutBytesOnClipboard(UINT format, const std::vector<BYTE>& bytes) {
  if (bytes.empty()) return false;
  // The new block is made and filled before the old formats are freed, so a failed allocation
  // leaves the clipboard as it was. GHND memory is movable, so its address has to come from
  // GlobalLock.
  HGLOBAL memory = GlobalAlloc(GHND, bytes.size());
  if (memory == nullptr) return false;
  std::memcpy(GlobalLock(memory), bytes.data(), bytes.size());
  GlobalUnlock(memory);
  Clipboard& c = TheClipboard();
  std::lock_guard<std::mutex> hold(c.lock);
  // Every format is dropped, not just the one being set. The opening thread is neither checked nor
  // changed, so this works while another thread has the clipboard open.
  FreeFormats(c);
  c.formats[format] = memory;
  return true;
}

bool PutFilesOnClipboard(const std::vector<std::u16string>& files) {
  return PutBytesOnClipboard(CF_HDROP, DropFilesBlock(files));
}

void ResetClipboard() {
  Clipboard& c = TheClipboard();
  std::lock_guard<std::mutex> hold(c.lock);
  FreeFormats(c);
  // Clears the claim whoever holds it; that thread's next call that needs the clipboard open fails
  // with ERROR_CLIPBOARD_NOT_OPEN.
  c.openThread = 0;
}

}  // namespace zel::clipboard
