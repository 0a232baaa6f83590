// FormatSyncByteCount.
#include "desktop/sync_byte_count.h"

#include <iterator>

#include "core/grouped_digits.h"
#include "core/res_string.h"
#include "platform/system/locale_info.h"

namespace {

WString ThousandsSeparator() {
  WCHAR separator[8] = {};
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, separator, static_cast<int>(std::size(separator))) > 0)
    return separator;
  return u",";
}

}  // namespace

WString FormatSyncByteCount(ULONGLONG ullBytes, BOOL fInKB) {
  const ULONGLONG n = fInKB ? ullBytes / 1024 + (ullBytes % 1024 != 0 ? 1 : 0) : ullBytes;
  return GroupedDigits(n, ThousandsSeparator()) +
         LoadResourceString(fInKB ? IDS_SYNC_KB_UNIT : IDS_SYNC_BYTES_UNIT, fInKB ? u" KB" : u" bytes");
}
