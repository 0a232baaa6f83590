// The steps the conversions share between a stored value and wide text: quoted-printable and
// "=0D=0A" decoding, the CHARSET value of a parameter, and the vCard escapes.
#pragma once

#include <string>
#include <string_view>

#include "pim/osif_types.h"

// The raw bytes of a value: quoted-printable decoded, or with every "=0D=0A" made CR LF.
std::string DecodeValueBytes(const char* value, bool quotedPrintable);
// The code page the CHARSET parameter of the list names (0 when none or unknown).
UINT CharsetParamCodePage(tagString* params);
// The code page named by "charset=" in a MIME content-type list (0 when none or unknown).
UINT ContentTypeCodePage(tagString* contentType);
// The incoming default code page, or Shift-JIS for Shift-JIS text when the default is 1252.
UINT IncomingCodePageFor(std::string_view bytes, const char* westernMessage);

// "\n" and "\N" become CR LF, any other escaped character itself; a final lone backslash goes.
void UnescapeValueText(WString* text);
// Every backslash goes, the character after it stays.
void RemoveBackslashes(WString* text);
// A backslash before every backslash and every ";".
WString EscapeValueText(std::u16string_view text);

// The code page new text is stored in: 1252 for plain ASCII, else the outgoing default
// (UTF-8 when that is no valid code page). *charset (when given) is the name to declare for it (none for
// plain ASCII, or when the default is 1252).
UINT OutgoingCodePageFor(std::u16string_view text, const char** charset);
// Quoted-printable encodes the text when that changes it; whether it did.
bool EncodeQuotedPrintableIfChanged(std::string* text);
