// Date writers of the PIM layer.
#include "pim/date_format.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "pim/local_time.h"
#include "pim/osif_alloc.h"
#include "pim/osif_log.h"
#include "pim/prop_list.h"

namespace {

// Writes a local DATE as text in one of four layouts and hands it out as a wide string, a property
// value or the text of a string. DateText formats into a stack buffer of the caller, and the three
// public functions differ in how they deliver the result. The time and local flags count only for
// the ISO layouts; the mail layout is written in UTC whatever they say.
constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool ToUtc(const SYSTEMTIME& local, SYSTEMTIME* utc) {
  if (LocalTimeToSystemTime(&local, utc)) return true;
  OSIF_Log(OSIF_LOG_ERROR, "OSIF:  Error converting date");
  return false;
}

using DateBuffer = char[64];

// The text into the buffer; empty when the date cannot be written.
const char* DateText(DATE date, bool iso8601, bool withTime, bool asLocal, DateBuffer& text) {
  // Emptied first, so that each early return on a failed conversion leaves an empty text.
  text[0] = '\0';
  SYSTEMTIME local{};
  if (!SystemTimeFromDate(date, &local)) return text;
  // The day is written as it stands locally, since a move to UTC could change it: 00:30 on 1
  // January at UTC+1 is still 31 December in UTC.
  if (iso8601 && !withTime) {
    std::snprintf(text, sizeof(text), "%04u%02u%02u", local.wYear, local.wMonth, local.wDay);
    return text;
  }
  if (iso8601 && asLocal) {
    std::snprintf(text, sizeof(text), "%04u%02u%02uT%02u%02u%02u", local.wYear, local.wMonth, local.wDay,
                  local.wHour, local.wMinute, local.wSecond);
    return text;
  }
  SYSTEMTIME utc{};
  if (!ToUtc(local, &utc)) return text;
  if (iso8601) {
    std::snprintf(text, sizeof(text), "%04u%02u%02uT%02u%02u%02uZ", utc.wYear, utc.wMonth, utc.wDay, utc.wHour,
                  utc.wMinute, utc.wSecond);
    return text;
  }
  // The round trip through DATE gives the weekday of the UTC day, which can differ from the local
  // one.
  DATE utcDate = 0;
  SYSTEMTIME withWeekday{};
  if (!DateFromSystemTime(utc, &utcDate) || !SystemTimeFromDate(utcDate, &withWeekday)) return text;
  std::snprintf(text, sizeof(text), "%s, %02u %s %4u %02u:%02u:%02u UT", kWeekdays[withWeekday.wDayOfWeek],
                utc.wDay, kMonths[utc.wMonth - 1], utc.wYear, utc.wHour, utc.wMinute, utc.wSecond);
  return text;
}

}  // namespace

WString DATEToStr(DATE date, bool fGen8601Datetime, bool fGenTime, bool fAsLocal) {
  DateBuffer text;
  DateText(date, fGen8601Datetime, fGenTime, fAsLocal, text);
  try {
    return WString(text, text + std::strlen(text));
  } catch (const std::bad_alloc&) {
    return {};
  }
}

void DATEtoProp(tagProp* pProp, DATE date, bool fCommonDatetime, bool fGenTime, bool fAsLocal) {
  if (pProp == nullptr) return;
  DateBuffer text;
  AddPropValue(pProp, OSIF_StrDup(DateText(date, fCommonDatetime, fGenTime, fAsLocal, text)), 0);
}

void DATEtoString(tagString* pString, DATE date, bool fCommonDatetime, bool fGenTime, bool fAsLocal) {
  if (pString == nullptr) return;
  DateBuffer text;
  // The buffer is on the stack, so a heap copy is handed over; when copying fails, the old text
  // stays.
  char* copy = OSIF_StrDup(DateText(date, fCommonDatetime, fGenTime, fAsLocal, text));
  if (copy != nullptr) SetStringValue(&pString->pszText, copy);
}
