// The process-wide slot of the apps bridge and the helpers that fall back when it is empty.
#include "ftp/apps_bridge_link.h"

#include <atomic>

namespace {
std::atomic<IFolderAppsBridge*> g_pBridge{nullptr};
}  // namespace

void SetFolderAppsBridge(IFolderAppsBridge* pBridge) { g_pBridge.store(pBridge); }
IFolderAppsBridge* GetFolderAppsBridge() { return g_pBridge.load(); }

void FolderAppsTrace(LPCWSTR format, ...) {
  IFolderAppsBridge* pBridge = GetFolderAppsBridge();
  if (pBridge == nullptr) return;
  va_list args;
  va_start(args, format);
  pBridge->AppsTraceV(format, args);
  va_end(args);
}

WString FolderThousandsSeparator() {
  IFolderAppsBridge* pBridge = GetFolderAppsBridge();
  return pBridge != nullptr ? pBridge->GetThousandsSeparator() : WString(u",");
}
