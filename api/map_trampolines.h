// The SDK's message-notify and read-complete callbacks, sent on to the instance at the index
// they carry as user data.
#pragma once

#include "platform/base/win_types.h"

namespace orvapiM {

void MAPMsgNotifyCallbackExt(void* pUserData, LONG lHandle, LONG lStatus, LONG lValue1, LONG lValue2,
                             const char* pszSender);
void MAPReadMsgCompleteCallbackExt(void* pUserData, LONG lHandle, LONG lIndex, const char* pszSender,
                                   LPCWSTR pszMessage, const char* pszTime, const char* pszName, LONG lStatus);

}  // namespace orvapiM
