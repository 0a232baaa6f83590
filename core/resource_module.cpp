// Process-wide resource module and apps instance handle; set and read from any thread.
#include "core/resource_module.h"

#include <atomic>

namespace {
std::atomic<HINSTANCE> g_hResourceModule{nullptr};
std::atomic<HINSTANCE> g_hAppsInstance{nullptr};
}  // namespace

HINSTANCE AfxGetResourceHandle() { return g_hResourceModule.load(); }
void AfxSetResourceHandle(HINSTANCE hInstResource) { g_hResourceModule = hInstResource; }

HINSTANCE GetAppsInstanceHandle() { return g_hAppsInstance.load(); }
void SetAppsInstanceHandle(HINSTANCE hInstance) { g_hAppsInstance = hInstance; }
