// Date parsers of the PIM layer.
#include "pim/date_parse.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "pim/local_time.h"
#include "pim/osif_log.h"
#include "pim/osif_text.h"
#include "platform/text/code_page.h"

namespace {

// Turns date texts into local DATE values along two paths. For ISO texts, ScanIso collects as many
// fields as it can and StrToOleDateTime decides from their count, the separator and the suffix
// whether they form a date. Mail dates are split at blanks and checked field by field, with a
// scanf-style parser as the second attempt. Both paths pass the fields through DateFromFields
// first, and only a text that names a zone then goes on to UtcToLocalDate.
constexpr size_t kPropDateChars = 259;
constexpr size_t kMailDateBytes = 100;
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The comparison is exact, so "jan" or "JAN" gives 0, which callers treat as a bad month.
int MonthNumber(const char* name) {
  for (int i = 0; i < 12; ++i)
    if (std::strcmp(name, kMonths[i]) == 0) return i + 1;
  return 0;
}

// Reads the fields of an ISO 8601 text the way a scanf format of fixed widths does.
class FieldScanner {
 public:
  explicit FieldScanner(const char* text) : m_p(text) {}
  // Leading white space does not count towards the width, but a sign does: with width 2, "-123"
  // gives -1 and leaves "23". On failure the output is untouched, though blanks and a sign may
  // already be consumed.
  bool Number(int width, int* out) {
    while (std::isspace(static_cast<unsigned char>(*m_p))) ++m_p;
    const char* start = m_p;
    bool negative = false;
    if (*m_p == '+' || *m_p == '-') {
      negative = *m_p == '-';
      ++m_p;
    }
    int value = 0;
    int digits = 0;
    while (m_p - start < width && std::isdigit(static_cast<unsigned char>(*m_p))) {
      value = value * 10 + (*m_p++ - '0');
      ++digits;
    }
    if (digits == 0) return false;
    *out = negative ? -value : value;
    return true;
  }
  bool Char(char* out) {
    if (*m_p == '\0') return false;
    *out = *m_p++;
    return true;
  }
  bool Literal(char c) {
    if (*m_p != c) return false;
    ++m_p;
    return true;
  }
  void Optional(char c) { Literal(c); }
  const char* Rest() const { return m_p; }

 private:
  const char* m_p;
};

struct IsoFields {
  // How many fields were read, in order: 3 is a bare date, 7 reaches the seconds, 8 includes the
  // suffix.
  int count = 0;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  char separator = 0;
  char suffix = 0;
  // Points into the scanned text, which must outlive it; set only when count is 8.
  const char* afterSuffix = nullptr;
};

// Stops at the first field it cannot read and leaves the rest at 0: "20040105T1020" ends with
// count 6 and second 0.
IsoFields ScanIso(const char* text, bool extended) {
  IsoFields f;
  FieldScanner s(text);
  if (!s.Number(4, &f.year)) return f;
  f.count = 1;
  if ((extended && !s.Literal('-')) || !s.Number(2, &f.month)) return f;
  f.count = 2;
  if ((extended && !s.Literal('-')) || !s.Number(2, &f.day)) return f;
  f.count = 3;
  if (!s.Char(&f.separator)) return f;
  f.count = 4;
  if (!s.Number(2, &f.hour)) return f;
  f.count = 5;
  // The extended form separates the time fields with ":".
  if (extended) s.Optional(':');
  if (!s.Number(2, &f.minute)) return f;
  f.count = 6;
  if (extended) s.Optional(':');
  if (!s.Number(2, &f.second)) return f;
  f.count = 7;
  if (!s.Char(&f.suffix)) return f;
  f.count = 8;
  f.afterSuffix = s.Rest();
  return f;
}

// A UTC offset after the time ("+01", "+0100", "+01:00", "-05:00"), in minutes east of UTC.
bool ParseUtcOffset(char sign, const char* rest, int* minutes) {
  int hours = 0;
  int mins = 0;
  size_t digits = 0;
  const char* p = rest;
  for (; digits < 2 && std::isdigit(static_cast<unsigned char>(*p)); ++p, ++digits) hours = hours * 10 + (*p - '0');
  if (digits != 2) return false;
  if (*p == ':') ++p;
  digits = 0;
  for (; digits < 2 && std::isdigit(static_cast<unsigned char>(*p)); ++p, ++digits) mins = mins * 10 + (*p - '0');
  // Minutes are either absent or exactly two digits, and nothing may follow: "-05:30" gives -330,
  // while "+010" is refused.
  if ((digits != 0 && digits != 2) || *p != '\0' || hours > 23 || mins > 59) return false;
  *minutes = (hours * 60 + mins) * (sign == '-' ? -1 : 1);
  return true;
}

// The local DATE of a UTC time; the time unchanged when it has no local equivalent.
DATE UtcToLocalDate(SYSTEMTIME utc, LONGLONG shiftMinutes) {
  SYSTEMTIME local = utc;
  // Shifts utc in place from the zone's clock to UTC. If the conversion to local time then fails,
  // the shifted time is the result.
  if (ShiftSystemTime(&utc, shiftMinutes)) {
    local = utc;
    SYSTEMTIME converted{};
    if (SystemTimeToLocalTime(&utc, &converted)) local = converted;
  }
  DATE date = OSIF_INVALID_DATE;
  return DateFromSystemTime(local, &date) ? date : OSIF_INVALID_DATE;
}

// The casts do not check ranges, so callers pass the same fields through DateFromFields first.
SYSTEMTIME MakeTime(int year, int month, int day, int hour, int minute, int second) {
  SYSTEMTIME t{};
  t.wYear = static_cast<WORD>(year);
  t.wMonth = static_cast<WORD>(month);
  t.wDay = static_cast<WORD>(day);
  t.wHour = static_cast<WORD>(hour);
  t.wMinute = static_cast<WORD>(minute);
  t.wSecond = static_cast<WORD>(second);
  return t;
}

bool AllDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// The zone of a mail date in minutes east of UTC; false for a zone the format does not have.
bool MailZoneMinutes(const std::string& zone, int* minutes) {
  struct Named {
    const char* name;
    int hours;
  };
  static constexpr Named kNamed[] = {{"UT", 0},   {"GMT", 0},  {"Z", 0},    {"EST", -5}, {"EDT", -4}, {"CST", -6},
                                     {"CDT", -5}, {"MST", -7}, {"MDT", -6}, {"PST", -8}, {"PDT", -7}};
  for (const Named& n : kNamed)
    if (zone == n.name) {
      *minutes = n.hours * 60;
      return true;
    }
  if (zone.size() == 1 && std::isalpha(static_cast<unsigned char>(zone[0]))) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(zone[0])));
    int hours = 0;
    if (c >= 'A' && c <= 'I') hours = -(c - 'A' + 1);
    else if (c >= 'K' && c <= 'M') hours = -(c - 'K' + 10);
    else if (c >= 'N' && c <= 'Y') hours = c - 'N' + 1;
    *minutes = hours * 60;
    return true;
  }
  if (zone.size() == 5 && (zone[0] == '+' || zone[0] == '-') && AllDigits(zone.substr(1))) {
    const int hours = (zone[1] - '0') * 10 + (zone[2] - '0');
    const int mins = (zone[3] - '0') * 10 + (zone[4] - '0');
    *minutes = (hours * 60 + mins) * (zone[0] == '-' ? -1 : 1);
    return true;
  }
  return false;
}

// Runs of blanks count as one separator, so no field is empty, even with blanks at either end.
std::vector<std::string> SplitBlanks(const std::string& text) {
  std::vector<std::string> fields;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    if (i > start) fields.push_back(text.substr(start, i - start));
  }
  return fields;
}

}  // namespace

DATE StrToOleDateTime(const char* text) {
  if (text == nullptr || *text == '\0') return OSIF_INVALID_DATE;
  // The length test comes first so that text[4] can be read; ten is the length of "2004-01-05".
  const bool extended = std::strlen(text) >= 10 && text[4] == '-';
  const IsoFields f = ScanIso(text, extended);
  int offsetMinutes = 0;
  bool utc = false;
  // A date alone is enough, but whatever follows it must start with "T". "20040105T" passes and
  // means midnight.
  bool bad = f.count < 3 || (f.count > 3 && f.separator != 'T');
  // With fewer than eight fields there is no suffix, and the time is taken as local.
  if (!bad && f.count == 8) {
    if (f.suffix == 'Z') {
      utc = true;
    } else if (f.suffix == '+' || f.suffix == '-') {
      // The suffix is the sign of a UTC offset; its digits follow it.
      utc = ParseUtcOffset(f.suffix, f.afterSuffix, &offsetMinutes);
      bad = !utc;
    } else {
      bad = true;
    }
  }
  if (bad) {
    OSIF_Log(OSIF_LOG_ERROR, "OSIF:  Error in date '%s' - cannot convert from 8601", text);
    return OSIF_INVALID_DATE;
  }
  DATE date = OSIF_INVALID_DATE;
  if (!DateFromFields(f.year, f.month, f.day, f.hour, f.minute, f.second, &date)) return OSIF_INVALID_DATE;
  if (!utc) return date;
  // The offset is minutes east of UTC, so it is subtracted: 10:20:30+01:00 has offset 60 and is
  // shifted by -60 to 09:20:30 UTC.
  return UtcToLocalDate(MakeTime(f.year, f.month, f.day, f.hour, f.minute, f.second), -offsetMinutes);
}

DATE StrToDATE(LPCWSTR text) {
  if (text == nullptr) return OSIF_INVALID_DATE;
  // The temporary ANSI string lives until the call returns, so its pointer stays valid throughout
  // the parse.
  return StrToOleDateTime(zel::text::WideToAnsi(text).c_str());
}

DATE StringToDATE(tagString* pString) { return pString != nullptr ? StrToOleDateTime(pString->pszText) : OSIF_INVALID_DATE; }

DATE PropToDATE(tagProp* pProp, bool fIgnoreTime) {
  if (pProp == nullptr || pProp->pValues == nullptr || pProp->pValues->pszText == nullptr) return OSIF_INVALID_DATE;
  // Works on a copy, because the cut at the "T" must not change the property's own text.
  char value[kPropDateChars + 1];
  CopyBounded(value, pProp->pValues->pszText, kPropDateChars);
  if (fIgnoreTime) {
    // The zone goes with the time, so "20040105T233000Z" is midnight of 5 January with no move to
    // local time.
    if (char* t = std::strchr(value, 'T')) *t = '\0';
  }
  return StrToOleDateTime(value);
}

namespace {

DATE ParseRfc822(const char* text) {
  const std::vector<std::string> fields = SplitBlanks(std::string(text, std::min(std::strlen(text), kMailDateBytes)));
  size_t i = 0;
  // Any first field with a comma is skipped without checking the name against the date. The comma
  // must be followed by a blank, or the day would be skipped with it.
  if (i < fields.size() && fields[i].find(',') != std::string::npos) ++i;  // the weekday
  if (fields.size() < i + 4) return OSIF_INVALID_DATE;
  const std::string& dayText = fields[i];
  const int month = MonthNumber(fields[i + 1].c_str());
  const std::string& yearText = fields[i + 2];
  const std::string& timeText = fields[i + 3];
  // The digit and length checks also keep the std::stoi calls below from throwing, which matters
  // because Rfc822ToOleDateTime catches only std::bad_alloc.
  if (!AllDigits(dayText) || dayText.size() > 2 || month == 0 || !AllDigits(yearText) || yearText.size() > 4)
    return OSIF_INVALID_DATE;
  const int day = std::stoi(dayText);
  int year = std::stoi(yearText);
  // Two-digit years run from 1980 to 2079: "79" becomes 2079 and "80" becomes 1980. Other lengths
  // are taken as written.
  if (yearText.size() == 2) year += year < 80 ? 2000 : 1900;
  // hour:minute:second, all three required.
  const size_t colon1 = timeText.find(':');
  // A missing first colon carries over as npos, so the one test below covers both.
  const size_t colon2 = colon1 == std::string::npos ? colon1 : timeText.find(':', colon1 + 1);
  if (colon2 == std::string::npos) return OSIF_INVALID_DATE;
  const std::string hourText = timeText.substr(0, colon1);
  const std::string minuteText = timeText.substr(colon1 + 1, colon2 - colon1 - 1);
  const std::string secondText = timeText.substr(colon2 + 1);
  if (!AllDigits(hourText) || !AllDigits(minuteText) || !AllDigits(secondText) || hourText.size() > 2 ||
      minuteText.size() > 2 || secondText.size() > 2)
    return OSIF_INVALID_DATE;
  const int hour = std::stoi(hourText);
  const int minute = std::stoi(minuteText);
  const int second = std::stoi(secondText);
  if (day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59) return OSIF_INVALID_DATE;

  DATE date = OSIF_INVALID_DATE;
  if (!DateFromFields(year, month, day, hour, minute, second, &date)) return OSIF_INVALID_DATE;
  if (fields.size() == i + 4) return date;  // no zone: local time
  int zoneMinutes = 0;
  // Only the field right after the time is read as the zone; later ones, such as a zone name in
  // brackets, are ignored.
  if (!MailZoneMinutes(fields[i + 4], &zoneMinutes)) return OSIF_INVALID_DATE;
  return UtcToLocalDate(MakeTime(year, month, day, hour, minute, second), -zoneMinutes);
}

}  // namespace

DATE Rfc822ToOleDateTime(const char* text) {
  if (text == nullptr) return OSIF_INVALID_DATE;
  try {
    return ParseRfc822(text);
  } catch (const std::bad_alloc&) {
    // Running out of memory while splitting the text is reported like an unreadable date.
    return OSIF_INVALID_DATE;
  }
}

DATE LegacyDateToOleDateTime(const char* text) {
  if (text == nullptr) return OSIF_INVALID_DATE;
  char monthName[4] = {};
  int day = 0, hour = 0, minute = 0, second = 0, year = 0;
  // All six values are required. The width 3 matches monthName with its terminator, and a full
  // name such as "January" fails because "uary" is left where the day should be.
  if (std::sscanf(text, "%3s %d %d:%d:%d %d", monthName, &day, &hour, &minute, &second, &year) < 6) {
    OSIF_Log(OSIF_LOG_ERROR, "OSIF:  Error in date '%s' - cannot convert legacy Date", text);
    return OSIF_INVALID_DATE;
  }
  const int month = MonthNumber(monthName);
  if (month == 0) {
    OSIF_Log(OSIF_LOG_ERROR, "OSIF:  Error in date '%s' - Invalid Month part '%s' in legacy Date", text, monthName);
    return OSIF_INVALID_DATE;
  }
  DATE date = OSIF_INVALID_DATE;
  if (!DateFromFields(year, month, day, hour, minute, second, &date)) {
    OSIF_Log(OSIF_LOG_ERROR, "OSIF:  Error in date '%s' - could not convert legacy date to DATE", text);
    return OSIF_INVALID_DATE;
  }
  return date;
}

DATE MailStringToDATE(tagString* pString) {
  if (pString == nullptr || pString->pszText == nullptr) return OSIF_INVALID_DATE;
  const char* text = pString->pszText;
  const DATE date = Rfc822ToOleDateTime(text);
  // In "Mon, Jan 5 10:20:30 2004" the first parser finds "Jan" where it wants the day and fails.
  // The length test guards text[3] and leaves something to read after the five characters of "Mon,
  // ".
  if (date != OSIF_INVALID_DATE || std::strlen(text) <= 5 || text[3] != ',') return date;
  return LegacyDateToOleDateTime(text + 5);
}
