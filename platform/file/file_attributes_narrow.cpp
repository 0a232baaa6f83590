// GetFileAttributesA over the wide call.
#include "platform/file/file_attributes_narrow.h"

#include <cstring>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/file/file_attributes.h"
#include "platform/text/code_page.h"

// Converts the name from the ANSI code page and lets the wide query answer; a null name is refused
// first, because strlen would read through it.
DWORD GetFileAttributesA(LPCSTR fileName) {
  if (fileName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_FILE_ATTRIBUTES;
  }
  const std::u16string wide = zel::text::AnsiToWide(std::string_view(fileName, std::strlen(fileName)));
  return GetFileAttributesW(wide.c_str());
}
