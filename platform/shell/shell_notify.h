// SHChangeNotify: tells the shell that an item it may show was created, removed or changed.
// There is no shell here to refresh a view, so the call is recorded while recording is on
// (tests, tools) and otherwise has no effect, as when no shell view shows the item.
#pragma once

#include <vector>

#include "platform/base/win_types.h"
#include "platform/shell/shell_types.h"

inline constexpr LONG SHCNE_CREATE = 0x00000002;
inline constexpr LONG SHCNE_DELETE = 0x00000004;
inline constexpr LONG SHCNE_MKDIR = 0x00000008;
inline constexpr LONG SHCNE_RMDIR = 0x00000010;
inline constexpr LONG SHCNE_ATTRIBUTES = 0x00000800;
inline constexpr LONG SHCNE_UPDATEDIR = 0x00001000;
inline constexpr UINT SHCNF_IDLIST = 0x0000;
inline constexpr UINT SHCNF_FLUSH = 0x1000;

// With SHCNF_IDLIST the items are item-id lists (either may be NULL).
void SHChangeNotify(LONG wEventId, UINT uFlags, LPCVOID dwItem1, LPCVOID dwItem2);

namespace zel::shell {

struct RecordedChangeNotify {
  LONG wEventId;
  UINT uFlags;
  std::vector<BYTE> item1;  // the whole item-id list with its terminator; empty for NULL
  std::vector<BYTE> item2;
};

// Process-wide; thread-safe. Recording keeps at most 4096 calls (later ones are dropped).
void StartChangeNotifyRecording();
void StopChangeNotifyRecording();
std::vector<RecordedChangeNotify> RecordedChangeNotifications();
void ClearChangeNotifications();

}  // namespace zel::shell
