// ZELAPPS_Alert: the Find-Me alert, traced under the apps layer's switch.
#include "api/zel_apps_alert.h"

#include "api/apps_trace.h"
#include "desktop/alert_dlg.h"
#include "desktop/alert_trace.h"

namespace orvapiM {

DWORD ZELAPPS_Alert(const BYTE* bdAddr) {
  SetAlertTraceFlag(g_dwAppsTraceFlag.load());
  return StartFindMeAlert(bdAddr);
}

}  // namespace orvapiM
