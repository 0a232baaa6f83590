// A number with a thousands separator between groups of three digits: "1,000", "12.345.678".
#pragma once

#include "platform/base/win_types.h"

WString GroupedDigits(ULONGLONG n, const WString& separator);
