// FormatSizeText.
#include "ftp/size_text.h"

#include "core/grouped_digits.h"
#include "core/res_string.h"
#include "ftp/apps_bridge_link.h"
#include "platform/text/format.h"

namespace {

// Builds grouped digits with a unit text, and switches to gigabytes once the rounded-up kilobyte
// count passes this limit.
constexpr ULONGLONG kLargestKbText = 0xFFFFF;

// The separator is asked only when a number has one.
WString SizeDigits(ULONGLONG n) { return GroupedDigits(n, n <= 999 ? WString() : FolderThousandsSeparator()); }

}  // namespace

WString FormatSizeText(ULONGLONG ullSize, BOOL fInKB) {
  if (!fInKB) return SizeDigits(ullSize) + LoadResourceString(IDS_SIZE_BYTES_UNIT, nullptr);
  const ULONGLONG n = ullSize / 1024 + (ullSize % 1024 != 0 ? 1 : 0);
  // The gigabyte form carries its own unit; a kilobyte unit after it would contradict it.
  if (n > kLargestKbText)
    return zel::text::FormatW(u"%.2f", static_cast<double>(n) / 1024.0 / 1024.0) + u" GB ";
  return SizeDigits(n) + LoadResourceString(IDS_SIZE_KB_UNIT, nullptr);
}
