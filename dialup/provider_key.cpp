// Reading the provider database's pass phrase setting.
#include "dialup/provider_key.h"

#include "platform/registry/registry.h"
#include "platform/text/code_page.h"

std::string ProviderKeyRoot() {
  WCHAR value[kMaxProviderKeyRootChars + 1] = {};
  DWORD bytes = sizeof value - sizeof(WCHAR);
  DWORD type = 0;
  if (RegGetValueW(HKEY_LOCAL_MACHINE, kProviderKeyRootKey, kProviderKeyRootValue, RRF_RT_REG_SZ, &type, value,
                   &bytes) != ERROR_SUCCESS)
    return s_ZelDialKeyRoot;
  const std::u16string_view text(value);  // the last unit stays NUL
  if (text.empty()) return s_ZelDialKeyRoot;
  for (char16_t c : text)
    if (c < 0x20 || c == 0x7F) return s_ZelDialKeyRoot;
  return zel::text::WideToAnsi(text);
}
