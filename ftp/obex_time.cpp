// OBEX time texts: the current time, parsing to a UTC file time, and the display text.
// A text converts to local time exactly once, however it was written.
#include "ftp/obex_time.h"

#include "platform/kernel/clock.h"
#include "platform/text/format.h"
#include "platform/text/wide_string.h"

namespace {

constexpr size_t kObexTimeFields = 15;  // "YYYYMMDDTHHMMSS"

// _wtoi of text[pos, pos + count); false for a negative value or one too big for a field.
bool ReadField(std::u16string_view text, size_t pos, size_t count, WORD* value) {
  WCHAR field[5] = {};
  text.copy(field, count, pos);
  const int read = _wtoi(field);
  if (read < 0 || read > 0xFFFF) return false;
  *value = static_cast<WORD>(read);
  return true;
}

}  // namespace

WString CurrentObexTime() {
  SYSTEMTIME st;
  GetSystemTime(&st);
  return zel::text::FormatW(u"%4d%2d%2d%s%2d%2d%2dZ", st.wYear, st.wMonth, st.wDay, u"T", st.wHour, st.wMinute,
                            st.wSecond);
}

BOOL ParseObexTime(std::u16string_view text, FILETIME* pft) {
  if (pft == nullptr) return FALSE;
  *pft = FILETIME{};
  if (text.size() < kObexTimeFields) return FALSE;
  SYSTEMTIME st{};
  if (!ReadField(text, 0, 4, &st.wYear) || !ReadField(text, 4, 2, &st.wMonth) || !ReadField(text, 6, 2, &st.wDay) ||
      !ReadField(text, 9, 2, &st.wHour) || !ReadField(text, 11, 2, &st.wMinute) ||
      !ReadField(text, 13, 2, &st.wSecond))
    return FALSE;
  FILETIME clockValues;
  if (!SystemTimeToFileTime(&st, &clockValues)) return FALSE;
  const bool isUtc = text.size() > kObexTimeFields && (text[kObexTimeFields] == u'Z' || text[kObexTimeFields] == u'z');
  if (isUtc) {
    *pft = clockValues;
    return TRUE;
  }
  return LocalFileTimeToFileTime(&clockValues, pft);
}

WString FormatDisplayTime(std::u16string_view text) {
  FILETIME utc, local;
  SYSTEMTIME st;
  if (!ParseObexTime(text, &utc) || !FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &st))
    return WString();
  const int hour12 = st.wHour % 12 == 0 ? 12 : st.wHour % 12;
  return zel::text::FormatW(u"%02d/%02d/%02d %02d:%02d %s", st.wMonth, st.wDay, st.wYear % 100, hour12, st.wMinute,
                            st.wHour < 12 ? u"AM" : u"PM");
}
