// Message-access trampolines.
#include "api/map_trampolines.h"

#include "api/instance_list.h"
#include "api/trampolines.h"
#include "orvapiM/zel_config.h"

namespace orvapiM {

void MAPMsgNotifyCallbackExt(void* pUserData, LONG lHandle, LONG lStatus, LONG lValue1, LONG lValue2,
                             const char* pszSender) {
  if (InstancePin pin = ConfigList().Pin(IndexFromUserData(pUserData)))
    pin->MAPMsgNotifyCallback(lHandle, lStatus, lValue1, lValue2, pszSender);
}

void MAPReadMsgCompleteCallbackExt(void* pUserData, LONG lHandle, LONG lIndex, const char* pszSender,
                                   LPCWSTR pszMessage, const char* pszTime, const char* pszName, LONG lStatus) {
  if (InstancePin pin = ConfigList().Pin(IndexFromUserData(pUserData)))
    pin->MAPReadMsgCompleteCallback(lHandle, lIndex, pszSender, pszMessage, pszTime, pszName, lStatus);
}

}  // namespace orvapiM
