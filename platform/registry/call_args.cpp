// Scans stop one past the limit, so an unterminated buffer is never read far.
#include "platform/registry/call_args.h"

#include "platform/base/win_error.h"
#include "platform/registry/key_path.h"
#include "platform/registry/registry.h"

namespace zel::registry {

namespace {
DWORD BoundedArg(LPCWSTR s, size_t maxChars, std::u16string_view* out) {
  *out = {};
  if (s == nullptr) return ERROR_SUCCESS;
  size_t n = 0;
  while (n <= maxChars && s[n] != 0) ++n;
  if (n > maxChars) return ERROR_INVALID_PARAMETER;
  *out = std::u16string_view(s, n);
  return ERROR_SUCCESS;
}
}  // namespace

DWORD ValueNameArg(LPCWSTR name, std::u16string_view* out) { return BoundedArg(name, REG_MAX_VALUE_NAME_CHARS, out); }

DWORD SubkeyArg(LPCWSTR path, std::u16string_view* out) {
  return BoundedArg(path, kMaxKeyDepth * (REG_MAX_KEY_NAME_CHARS + 1), out);
}

}  // namespace zel::registry
