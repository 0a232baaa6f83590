// One guarded string load.
#include "api/apps_resources.h"

#include <vector>

#include "core/rez_utils.h"
#include "platform/module/resource.h"

namespace orvapiM {

// Loads one string under a guard that lives until the text is copied; the buffer has one extra
// place for the terminator.
WString AppsResourceString(UINT id, int maxChars) {
  CBtRezUtils guard;
  if (!guard.Loaded() || maxChars <= 0) return {};
  std::vector<WCHAR> text(static_cast<size_t>(maxChars) + 1);
  const int n = LoadStringW(guard.GetHandle(), id, text.data(), maxChars + 1);
  return n > 0 ? WString(text.data(), static_cast<size_t>(n)) : WString();
}

}  // namespace orvapiM
