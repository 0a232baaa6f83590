// Path rules shared by every call that names a subkey.
#include "platform/registry/key_path.h"

#include "platform/base/win_error.h"
#include "platform/registry/registry.h"

namespace zel::registry {

// Cuts a backslash-separated subkey path into names and joins two paths into one string. Splitting
// stops at the first bad name, so parts may be partly filled on failure. The parts are views into
// the caller's path, which must outlive them.
DWORD SplitKeyPath(std::u16string_view path, std::vector<std::u16string_view>* parts) {
  parts->clear();
  // Only one backslash is dropped: "\" alone becomes the empty path, while "A\\" keeps one and
  // then fails on its empty last name.
  if (!path.empty() && path.back() == u'\\') path.remove_suffix(1);
  if (path.empty()) return ERROR_SUCCESS;
  size_t start = 0;
  while (true) {
    const size_t end = path.find(u'\\', start);
    const std::u16string_view name = path.substr(start, end == std::u16string_view::npos ? path.npos : end - start);
    if (name.empty()) return ERROR_BAD_PATHNAME;
    if (name.size() > REG_MAX_KEY_NAME_CHARS || parts->size() == kMaxKeyDepth) return ERROR_INVALID_PARAMETER;
    parts->push_back(name);
    if (end == std::u16string_view::npos) return ERROR_SUCCESS;
    start = end + 1;
  }
}

std::u16string JoinKeyPath(std::u16string_view base, std::u16string_view sub) {
  if (!sub.empty() && sub.back() == u'\\') sub.remove_suffix(1);
  std::u16string out(base);
  if (!base.empty() && !sub.empty()) out += u'\\';
  out += sub;
  return out;
}

}  // namespace zel::registry
