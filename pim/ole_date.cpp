// DATE arithmetic over a proleptic Gregorian calendar.
#include "pim/ole_date.h"

#include <cmath>

namespace {

// Converts between calendar fields and DATE numbers by way of a day count from 1 January 1970.
// DateFromFields checks the fields, gets the day from DaysFromCivil and attaches the time as a
// fraction; SystemTimeFromDate goes back through CivilFromDays. The whole day and the fraction are
// handled apart, because on negative days the fraction is subtracted instead of added.
constexpr long long kSecondsPerDay = 86400;
// 30 December 1899 counted in days from 1 January 1970.
constexpr long long kDateEpochUnixDays = -25569;
constexpr double kFirstDate = -657434.0;  // 1 January 100
constexpr double kLastDate = 2958465.999995;  // 31 December 9999, 23:59:59

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// Days since 1 January 1970 of a civil date, and back (the era-based algorithm).
long long DaysFromCivil(int year, int month, int day) {
  const long long y = month <= 2 ? year - 1 : year;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yearOfEra = y - era * 400;
  // Months count from March, which puts the leap day at the end of the counted year: 1 March is
  // day 0 and 1 January is day 306.
  const long long dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // An era of 400 years has 146097 days, and 719468 is the number of 1 January 1970 counted from 1
  // March of year 0.
  return era * 146097 + dayOfEra - 719468;
}

void CivilFromDays(long long days, int* year, int* month, int* day) {
  const long long z = days + 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long dayOfEra = z - era * 146097;
  const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // The inverse of the month formula above: day 306 gives 1532 / 153 = 10, which becomes January
  // of the following civil year.
  const long long mp = (5 * dayOfYear + 2) / 153;
  *day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  *month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *year = static_cast<int>(yearOfEra + era * 400 + (*month <= 2 ? 1 : 0));
}

}  // namespace

bool DateFromFields(int year, int month, int day, int hour, int minute, int second, DATE* out) {
  // The month is checked before DaysInMonth uses it as a table index.
  if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
      hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
    return false;
  const long long days = DaysFromCivil(year, month, day) - kDateEpochUnixDays;
  const double fraction = static_cast<double>(hour * 3600 + minute * 60 + second) / kSecondsPerDay;
  *out = days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
  return true;
}

bool DateFromSystemTime(const SYSTEMTIME& time, DATE* out) {
  return DateFromFields(time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond, out);
}

bool SystemTimeFromDate(DATE date, SYSTEMTIME* out) {
  // The range is tested in negated form so that NaN, which fails both comparisons, is rejected
  // too.
  if (!(date >= kFirstDate && date <= kLastDate)) return false;
  long long days = static_cast<long long>(date);  // towards zero, as the whole day is stored
  long long seconds = std::llround(std::fabs(date - static_cast<double>(days)) * kSecondsPerDay);
  if (seconds >= kSecondsPerDay) {
    seconds -= kSecondsPerDay;
    days += date < 0 ? -1 : 1;
  }
  int year = 0, month = 0, day = 0;
  CivilFromDays(days + kDateEpochUnixDays, &year, &month, &day);
  out->wYear = static_cast<WORD>(year);
  out->wMonth = static_cast<WORD>(month);
  out->wDay = static_cast<WORD>(day);
  // The remainder is negative for negative days, hence the extra 7: day -1 gives (-1 + 13) % 7 =
  // 5, a Friday.
  out->wDayOfWeek = static_cast<WORD>(((days % 7) + 7 + 6) % 7);  // 30 December 1899 was a Saturday
  out->wHour = static_cast<WORD>(seconds / 3600);
  out->wMinute = static_cast<WORD>((seconds / 60) % 60);
  out->wSecond = static_cast<WORD>(seconds % 60);
  out->wMilliseconds = 0;
  return true;
}
