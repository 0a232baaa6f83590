// System strings on the C heap: a 32-bit byte length, the characters and a NUL.
#include "platform/oleaut/bstr.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/text/utf.h"

namespace {
// The caller's pointer lies this many bytes past the start of the allocation.
constexpr size_t kPrefix = sizeof(DWORD);
// Keeps the byte length within the 32-bit prefix.
constexpr UINT kMaxChars = (std::numeric_limits<DWORD>::max() - kPrefix - sizeof(WCHAR)) / sizeof(WCHAR);
}  // namespace

// A length of 3 gives 6 bytes of text in a 12-byte block: 4 for the prefix, 6 for the text and 2
// for the NUL. With null text the characters are left uninitialized for the caller to fill.
BSTR SysAllocStringLen(LPCWSTR text, UINT length) {
  if (length > kMaxChars) return nullptr;
  const DWORD bytes = length * static_cast<DWORD>(sizeof(WCHAR));
  auto* block = static_cast<BYTE*>(std::malloc(kPrefix + bytes + sizeof(WCHAR)));
  if (block == nullptr) return nullptr;
  std::memcpy(block, &bytes, kPrefix);
  auto* chars = reinterpret_cast<WCHAR*>(block + kPrefix);
  if (text != nullptr) std::memcpy(chars, text, bytes);
  chars[length] = 0;
  return chars;
}

BSTR SysAllocString(LPCWSTR text) {
  if (text == nullptr) return nullptr;
  const size_t length = zel::text::WideLength(text);
  // Compared as size_t before the cast, which could otherwise cut a huge length down to a small
  // one.
  return length > kMaxChars ? nullptr : SysAllocStringLen(text, static_cast<UINT>(length));
}

void SysFreeString(BSTR text) {
  // Steps back to the address malloc returned.
  if (text != nullptr) std::free(reinterpret_cast<BYTE*>(text) - kPrefix);
}

// Reads the stored length, so embedded NULs are counted: 6 bytes give 3.
UINT SysStringLen(BSTR text) {
  if (text == nullptr) return 0;
  DWORD bytes = 0;
  std::memcpy(&bytes, reinterpret_cast<const BYTE*>(text) - kPrefix, kPrefix);
  return bytes / sizeof(WCHAR);
}
