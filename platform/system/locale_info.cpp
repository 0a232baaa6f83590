// The user locale's number and code-page facts per nation.
#include "platform/system/locale_info.h"

#include <string>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"

namespace {

// Answers three locale questions as UTF-16 text. The dialling code is fetched through
// GetLocaleInfoA and widened, while the separator and the code page come from a table row picked
// by the user's nation. Both paths end in CopyText, which applies the size rules.
struct LocaleFacts {
  GEOID nation;
  const char16_t* thousands;
  const char16_t* ansiCodePage;
};

// The nations system_info.h knows; France groups digits with a no-break space.
constexpr LocaleFacts kFacts[] = {
    {244, u",", u"1252"}, {84, u"\u00A0", u"1252"}, {45, u",", u"936"},
    {94, u".", u"1252"},  {242, u",", u"1252"},     {122, u",", u"932"},
};

int CopyText(const std::u16string& text, LPWSTR data, int cch) {
  const int needed = static_cast<int>(text.size()) + 1;
  if (cch == 0) return needed;
  // A negative cch also lands here, since needed is at least 1.
  if (data == nullptr || cch < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  text.copy(data, text.size());
  data[text.size()] = u'\0';
  return needed;
}

}  // namespace

int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int cch) {
  if (type != LOCALE_STHOUSAND && type != LOCALE_IDEFAULTANSICODEPAGE && type != LOCALE_ICOUNTRY) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  if (locale != LOCALE_USER_DEFAULT) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (type == LOCALE_ICOUNTRY) {
    char code[16] = {};
    // The failed call has already set the last error, so 0 is passed on as it is.
    if (GetLocaleInfoA(locale, type, code, static_cast<int>(sizeof code)) == 0) return 0;
    return CopyText(std::u16string(code, code + std::char_traits<char>::length(code)), data, cch);
  }
  const GEOID nation = GetUserGeoID(GEOCLASS_NATION);
  // The first row, 244, answers for a nation that has no row.
  const LocaleFacts* facts = &kFacts[0];
  for (const LocaleFacts& f : kFacts)
    if (f.nation == nation) facts = &f;
  return CopyText(type == LOCALE_STHOUSAND ? facts->thousands : facts->ansiCodePage, data, cch);
}
