// STRRET copying and decimal parsing.
#include "platform/shell/shell_strings.h"

#include <cstring>
#include <string>

#include "platform/base/win_error.h"
#include "platform/file/task_memory.h"
#include "platform/text/code_page.h"

namespace {

void CopyCut(std::u16string_view text, LPWSTR out, UINT cch) {
  const size_t n = text.size() < cch ? text.size() : cch - 1;
  std::memcpy(out, text.data(), n * sizeof(WCHAR));
  out[n] = 0;
}

}  // namespace

HRESULT StrRetToBufW(STRRET* pstr, LPCITEMIDLIST, LPWSTR pszBuf, UINT cchBuf) {
  if (pstr == nullptr || pszBuf == nullptr || cchBuf == 0) return E_INVALIDARG;
  switch (pstr->uType) {
    case STRRET_WSTR: {
      if (pstr->pOleStr == nullptr) return E_INVALIDARG;
      CopyCut(std::u16string_view(pstr->pOleStr), pszBuf, cchBuf);
      CoTaskMemFree(pstr->pOleStr);
      pstr->pOleStr = nullptr;
      return S_OK;
    }
    case STRRET_CSTR: {
      const std::string narrow(pstr->cStr, strnlen(pstr->cStr, sizeof pstr->cStr));
      CopyCut(zel::text::AnsiToWide(narrow), pszBuf, cchBuf);
      return S_OK;
    }
    default:
      return E_INVALIDARG;
  }
}

int StrToIntW(LPCWSTR lpSrc) {
  if (lpSrc == nullptr) return 0;
  while (*lpSrc == u' ' || *lpSrc == u'\t') ++lpSrc;
  const bool negative = *lpSrc == u'-';
  if (negative || *lpSrc == u'+') ++lpSrc;
  unsigned value = 0;
  for (; *lpSrc >= u'0' && *lpSrc <= u'9'; ++lpSrc) value = value * 10u + static_cast<unsigned>(*lpSrc - u'0');
  return static_cast<int>(negative ? 0u - value : value);
}
