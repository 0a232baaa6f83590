// The ANSI instance id over the wide one.
#include "platform/setupapi/instance_id_narrow.h"

#include <cstring>
#include <string>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/text/code_page.h"

BOOL SetupDiGetDeviceInstanceIdA(HDEVINFO deviceInfoSet, PSP_DEVINFO_DATA deviceInfoData, LPSTR deviceInstanceId,
                                 DWORD deviceInstanceIdSize, LPDWORD requiredSize) {
  DWORD chars = 0;
  if (!SetupDiGetDeviceInstanceIdW(deviceInfoSet, deviceInfoData, nullptr, 0, &chars) &&
      GetLastError() != ERROR_INSUFFICIENT_BUFFER)
    return FALSE;
  std::u16string wide(chars, u'\0');
  if (!SetupDiGetDeviceInstanceIdW(deviceInfoSet, deviceInfoData, wide.data(), chars, nullptr)) return FALSE;
  const std::string narrow = zel::text::WideToAnsi(wide.c_str());
  const auto needed = static_cast<DWORD>(narrow.size() + 1);
  if (requiredSize) *requiredSize = needed;
  if (deviceInstanceId == nullptr || deviceInstanceIdSize < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(deviceInstanceId, narrow.c_str(), needed);
  return TRUE;
}
