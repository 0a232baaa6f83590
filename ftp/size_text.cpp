// FormatSizeText.
#include "ftp/size_text.h"

#include "core/res_string.h"
#include "ftp/apps_bridge_link.h"
#include "platform/text/format.h"

namespace {

// Builds grouped digits with a unit text, and switches to gigabytes once the rounded-up kilobyte
// count passes this limit.
constexpr ULONGLONG kLargestKbText = 0xFFFFF;

WString GroupedDigits(ULONGLONG n) {
  if (n <= 999) return zel::text::FormatW(u"%d", static_cast<int>(n));
  const WString separator = FolderThousandsSeparator();
  WString text;
  while (n > 999) {
    // Inner groups are zero-padded to keep their place: with a comma, 1002003 gives ",003", then
    // ",002", then the leading 1.
    text.insert(0, separator + zel::text::FormatW(u"%03u", static_cast<UINT>(n % 1000)));
    n /= 1000;
  }
  return zel::text::FormatW(u"%llu", n) + text;
}

}  // namespace

WString FormatSizeText(ULONGLONG ullSize, BOOL fInKB) {
  if (!fInKB) return GroupedDigits(ullSize) + LoadResourceString(IDS_SIZE_BYTES_UNIT, nullptr);
  // Rounds up without adding to ullSize first, which could overflow: 1025 bytes give 2, and 0
  // stays 0.
  const ULONGLONG n = ullSize / 1024 + (ullSize % 1024 != 0 ? 1 : 0);
  // The gigabyte form carries its own unit; a kilobyte unit after it would contradict it.
  if (n > kLargestKbText)
    return zel::text::FormatW(u"%.2f", static_cast<double>(n) / 1024.0 / 1024.0) + u" GB ";
  return GroupedDigits(n) + LoadResourceString(IDS_SIZE_KB_UNIT, nullptr);
}
