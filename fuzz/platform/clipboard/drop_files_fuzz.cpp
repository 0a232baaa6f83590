// File-drop blocks from other programs: DragQueryFileW reads any bytes as a block and never
// reads past it.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/clipboard/drop_files.h"
#include "platform/clipboard/global_memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HGLOBAL memory = GlobalAlloc(GHND, size);
  if (memory == nullptr) return 0;
  if (size > 0) {
    std::memcpy(GlobalLock(memory), data, size);
    GlobalUnlock(memory);
  }
  auto drop = reinterpret_cast<HDROP>(memory);
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0);
  WCHAR path[MAX_PATH];
  for (UINT i = 0; i < count && i < 64; ++i) {
    DragQueryFileW(drop, i, nullptr, 0);
    DragQueryFileW(drop, i, path, MAX_PATH);
  }
  GlobalFree(memory);
  return 0;
}
