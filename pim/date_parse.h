// Reading the date texts of PIM objects: ISO 8601 (basic and extended forms, local, "Z" or a
// UTC offset), RFC 822 mail dates and the older "Mon D H:M:S YYYY" form. Every parser returns
// OSIF_INVALID_DATE on failure; results are local time.
#pragma once

#include "pim/ole_date.h"
#include "pim/osif_types.h"

DATE StrToOleDateTime(const char* text);
DATE StrToDATE(LPCWSTR text);
DATE StringToDATE(tagString* pString);
// Value 0 of the property; with fIgnoreTime only the date before its "T".
DATE PropToDATE(tagProp* pProp, bool fIgnoreTime);

// RFC 822, then the older form for a text like "Mon, Jan 5 10:20:30 2004".
DATE MailStringToDATE(tagString* pString);
DATE Rfc822ToOleDateTime(const char* text);
DATE LegacyDateToOleDateTime(const char* text);
