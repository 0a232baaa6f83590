// libFuzzer target for the CBtUtils text readers: every result is bounded, a failed parse
// leaves the address as it was, and a parsed address formats back to what was read.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/bt_utils.h"
#include "platform/text/case_fold.h"
#include "platform/text/code_page.h"
#include "platform/text/utf.h"

namespace {

// Feeds one input, as narrow text and as UTF-16, to the address, path and code-page readers, and
// aborts when a result breaks a rule so that the fuzzer records the input. The output arrays are
// small and fixed, so long inputs test the size limits.
void CheckAddressReaders(const std::string& narrow, const std::u16string& wide) {
  const BYTE untouched[6] = {0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5};
  BYTE bda[6];
  std::memcpy(bda, untouched, 6);
  if (CBtUtils::AsciiToBda(narrow.c_str(), bda) == 0 && std::memcmp(bda, untouched, 6) != 0) std::abort();
  std::memcpy(bda, untouched, 6);
  if (CBtUtils::CString2BdAddr(wide.c_str(), bda) == 0) {
    WString text;
    CBtUtils::BDAddr2CString(text, bda);
    // Six hex pairs and five separators make 17 characters; case is folded because the input may
    // use either.
    if (text.size() != 17 || zel::text::Upcase(text) != zel::text::Upcase(wide)) std::abort();
  } else if (std::memcmp(bda, untouched, 6) != 0) {
    std::abort();
  }
}

void CheckExpandPath(const std::u16string& wide) {
  WCHAR out[64];
  const int ok = CBtUtils::ExpandPath(wide.c_str(), out, 64);
  const size_t length = std::u16string_view(out).size();
  // A failed call must still leave a terminated, empty string.
  if (length >= 64 || (!ok && length != 0)) std::abort();
}

void CheckConversions(const std::string& narrow, const std::u16string& wide) {
  for (UINT codePage : {CP_UTF8, UINT{1252}, UINT{932}}) {
    WCHAR native[17];
    const int bytes = CBtUtils::BtUtf8ToNative(narrow.c_str(), codePage, native, 0, 17);
    const size_t chars = std::u16string_view(native).size();
    // A nonzero result counts bytes including the terminator: 3 characters give (3 + 1) * 2 = 8.
    if (chars >= 17 || (bytes != 0 && static_cast<size_t>(bytes) != (chars + 1) * 2)) std::abort();
    char utf8[17];
    CBtUtils::BtNativeToUtf8(wide.c_str(), 0, utf8, codePage, 17);
    if (std::strlen(utf8) >= 17) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string narrow(reinterpret_cast<const char*>(data), size);
  // Cuts at the first NUL, where the C-string readers stop; otherwise the address comparison would
  // see trailing text that was never parsed and abort wrongly.
  narrow.erase(std::find(narrow.begin(), narrow.end(), '\0'), narrow.end());
  const std::u16string wide = zel::text::Utf8ToUtf16(narrow);
  CheckAddressReaders(narrow, wide);
  CheckExpandPath(wide);
  CheckConversions(narrow, wide);
  return 0;
}
