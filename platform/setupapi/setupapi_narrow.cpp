// SetupDiGetDeviceRegistryPropertyA over the wide form: every string of the value, NULs
// included, converted through the ANSI code page.
#include "platform/setupapi/setupapi_narrow.h"

#include <cstring>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/text/code_page.h"

// Reads the property through the wide call twice, first for its size and then for the data,
// converts it to the ANSI code page and holds the caller's buffer size against the converted
// bytes. Type and required size are stored before that check, so a call without a buffer still
// learns both. When a wide call fails, the caller's outputs stay untouched.
BOOL SetupDiGetDeviceRegistryPropertyA(HDEVINFO deviceInfoSet, PSP_DEVINFO_DATA deviceInfoData, DWORD property,
                                       LPDWORD propertyRegDataType, LPBYTE propertyBuffer, DWORD propertyBufferSize,
                                       LPDWORD requiredSize) {
  DWORD wideSize = 0;
  DWORD type = 0;
  // Without a buffer, ERROR_INSUFFICIENT_BUFFER is the expected answer and means wideSize is set;
  // other errors end the call.
  if (!SetupDiGetDeviceRegistryPropertyW(deviceInfoSet, deviceInfoData, property, &type, nullptr, 0, &wideSize) &&
      GetLastError() != ERROR_INSUFFICIENT_BUFFER)
    return FALSE;
  std::vector<WCHAR> wide(wideSize / sizeof(WCHAR));
  if (!SetupDiGetDeviceRegistryPropertyW(deviceInfoSet, deviceInfoData, property, &type,
                                         reinterpret_cast<BYTE*>(wide.data()), wideSize, nullptr))
    return FALSE;
  const int units = static_cast<int>(wide.size());
  // The explicit length carries the conversion past inner NULs, which a REG_MULTI_SZ list needs.
  // This call only measures.
  const int bytes = units == 0 ? 0 : WideCharToMultiByte(CP_ACP, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
  std::vector<char> narrow(static_cast<size_t>(bytes));
  if (bytes > 0) WideCharToMultiByte(CP_ACP, 0, wide.data(), units, narrow.data(), bytes, nullptr, nullptr);
  if (propertyRegDataType) *propertyRegDataType = type;
  if (requiredSize) *requiredSize = static_cast<DWORD>(bytes);
  if (propertyBuffer == nullptr || propertyBufferSize < static_cast<DWORD>(bytes)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  if (bytes > 0) std::memcpy(propertyBuffer, narrow.data(), narrow.size());
  return TRUE;
}
