// DATE values: days since 30 December 1899 with the time of day as the fraction (before that
// day the fraction counts forwards from the negative whole day), and their calendar fields.
#pragma once

#include "platform/base/win_types.h"

using DATE = double;

// What every date parser returns on failure or without text: 1 January 4501.
inline constexpr DATE OSIF_INVALID_DATE = 949998.0;

// The DATE of the fields; false when they form no date (years 100 to 9999).
bool DateFromFields(int year, int month, int day, int hour, int minute, int second, DATE* out);
bool DateFromSystemTime(const SYSTEMTIME& time, DATE* out);
// The fields of the DATE, to the nearest second, with the weekday (0 Sunday); false out of range.
bool SystemTimeFromDate(DATE date, SYSTEMTIME* out);
