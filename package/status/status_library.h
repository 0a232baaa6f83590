// The package's status library stand-in (zelstatus.dll): its one export shows a device's
// connection status for a service as a modal message box through the presenter and answers
// 0 once it is closed. Calls are recorded for tests.
#pragma once

#include <string>
#include <vector>

#include "platform/base/win_types.h"

inline constexpr WCHAR ZEL_STATUS_LIBRARY_NAME[] = u"zelstatus.dll";
inline constexpr char ZEL_STATUS_SHOW_MODAL_EXPORT[] = "BT_ShowConnectionStatusModal";
inline constexpr WCHAR ZEL_STATUS_CAPTION[] = u"Bluetooth Connection Status";

// pbAddress: six bytes, most significant first. The text is at most 260 bytes read. The
// result is 0, or ERROR_INVALID_PARAMETER for a missing address or GUID (never 1 to 3, which
// the launcher answers of its own).
using PFN_BT_ShowConnectionStatusModal = DWORD (*)(const BYTE* pbAddress, const GUID* pGuid, LPCSTR pszText,
                                                   DWORD dwValue, ULONGLONG ullValue1, ULONGLONG ullValue2);

namespace zel::package {

struct StatusLibraryCall {
  BYTE address[6];
  GUID guid;
  std::string text;
  DWORD value;
  ULONGLONG value1;
  ULONGLONG value2;
  DWORD result;
  int button;  // the one the user pressed
};

void RegisterStatusLibrary();
void UnregisterStatusLibrary();
std::vector<StatusLibraryCall> StatusLibraryCalls();
void ClearStatusLibraryCalls();

}  // namespace zel::package
