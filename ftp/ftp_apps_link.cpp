// The process-wide slot of the command queue's apps bridge.
#include "ftp/ftp_apps_link.h"

#include <atomic>

namespace {
std::atomic<IFtpAppsBridge*> g_pFtpBridge{nullptr};
}  // namespace

void SetFtpAppsBridge(IFtpAppsBridge* pBridge) { g_pFtpBridge.store(pBridge); }
IFtpAppsBridge* GetFtpAppsBridge() { return g_pFtpBridge.load(); }
