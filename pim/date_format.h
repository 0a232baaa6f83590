// Writing DATE values as the PIM formats carry them: ISO 8601 basic form (local, UTC with "Z",
// or date only) or an RFC 822 mail date in UT.
#pragma once

#include "pim/ole_date.h"
#include "pim/osif_types.h"

// Empty when the date cannot be written (out of range, or no UTC time for it).
WString DATEToStr(DATE date, bool fGen8601Datetime, bool fGenTime, bool fAsLocal);
// The text of DATEToStr in ANSI as value 0 of the property, or as the text of the string.
void DATEtoProp(tagProp* pProp, DATE date, bool fCommonDatetime, bool fGenTime, bool fAsLocal);
void DATEtoString(tagString* pString, DATE date, bool fCommonDatetime, bool fGenTime, bool fAsLocal);
