// Reading the file classes of HKEY_CLASSES_ROOT.
#include "platform/shell/file_class.h"

#include "platform/base/win_types.h"
#include "platform/registry/registry.h"

namespace zel::shell {

// Reads into a fixed 1024-character stack buffer, so a longer value makes RegGetValueW fail and
// comes back empty, just as a missing key does.
std::u16string FileClassText(const std::u16string& key) {
  WCHAR text[1024];
  DWORD bytes = sizeof(text);
  if (key.empty() || RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, text, &bytes) != 0)
    return std::u16string();
  return text;
}

}  // namespace zel::shell
