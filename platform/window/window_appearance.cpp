// Stock cursor handles: a distinct, stable value per stock id, never closed.
#include "platform/window/window_appearance.h"

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"

namespace {
constexpr ULONG_PTR kFirstStockCursor = 32512;
constexpr ULONG_PTR kLastStockCursor = 32651;
// Above every handle the handle table gives out, so a cursor never names a kernel object.
constexpr ULONG_PTR kStockCursorBase = 0x7FFF0000;
}  // namespace

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
  const auto id = reinterpret_cast<ULONG_PTR>(name);
  if (instance != nullptr || id < kFirstStockCursor || id > kLastStockCursor) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<HCURSOR>(kStockCursorBase + id);
}
