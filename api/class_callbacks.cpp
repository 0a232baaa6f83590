// The listener lists and the gadget window that raises them.
#include "api/class_callbacks.h"

#include <algorithm>
#include <mutex>

#include "api/device_window.h"
#include "orvapiM/zel_config.h"
#include "platform/window/window.h"

namespace orvapiM {
namespace {

// Keeps two process-wide listener lists and the gadget window whose messages raise them. The
// ZELConfig methods edit the lists under one lock, and WndProcGadget works from copies taken by
// GadgetCallbacks and SettingsCallbacks. Listeners therefore run without the lock, on the thread
// that dispatches the window's messages.
struct ClassCallbacks {
  std::mutex lock;
  std::vector<_onDeviceUpdate> gadgetCallbacks;
  std::vector<_onAdapterUpdate> settingsCallbacks;
  HWND m_hDevNotificationGadgetWnd = nullptr;
};

ClassCallbacks& Lists() {
  // Built on first use, so registering during static initialisation in another source file still
  // finds a constructed lock.
  static ClassCallbacks lists;
  return lists;
}

// std::function has no equality: two entries are equal when both hold the same plain function.
template <class Signature, class Function>
bool SameFunction(const Function& a, const Function& b) {
  // target gives null when the entry holds something else, so a lambda or an empty function
  // matches nothing, not even its own copy.
  const auto* fa = a.template target<Signature*>();
  const auto* fb = b.template target<Signature*>();
  return fa != nullptr && fb != nullptr && *fa == *fb;
}

template <class Signature, class Function>
void RemoveFirst(std::vector<Function>& list, const Function& callback) {
  auto it = std::find_if(list.begin(), list.end(),
                         [&](const Function& entry) { return SameFunction<Signature>(entry, callback); });
  // One entry goes per call: a function registered twice needs two removals, and an unknown one
  // changes nothing.
  if (it != list.end()) list.erase(it);
}

}  // namespace

void ZELConfig::registerCallback(const _onDeviceUpdate& onDeviceUpdate) {
  std::lock_guard<std::mutex> hold(Lists().lock);
  Lists().gadgetCallbacks.push_back(onDeviceUpdate);
}

void ZELConfig::removeCallback(const _onDeviceUpdate& onDeviceUpdate) {
  std::lock_guard<std::mutex> hold(Lists().lock);
  RemoveFirst<void()>(Lists().gadgetCallbacks, onDeviceUpdate);
}

void ZELConfig::registerSettingsCallback(const _onAdapterUpdate& onAdapterUpdate) {
  std::lock_guard<std::mutex> hold(Lists().lock);
  Lists().settingsCallbacks.push_back(onAdapterUpdate);
}

void ZELConfig::removeSettingsCallback(const _onAdapterUpdate& onAdapterUpdate) {
  std::lock_guard<std::mutex> hold(Lists().lock);
  RemoveFirst<void(bool)>(Lists().settingsCallbacks, onAdapterUpdate);
}

std::vector<_onDeviceUpdate> GadgetCallbacks() {
  std::lock_guard<std::mutex> hold(Lists().lock);
  return Lists().gadgetCallbacks;
}

std::vector<_onAdapterUpdate> SettingsCallbacks() {
  std::lock_guard<std::mutex> hold(Lists().lock);
  return Lists().settingsCallbacks;
}

void ZELConfig::initializeGadget() {
  const HWND window = CreateNotificationWindow(ZEL_GADGET_WINDOW_CLASS, ZEL_GADGET_WINDOW_TITLE, WndProcGadget);
  std::lock_guard<std::mutex> hold(Lists().lock);
  // One gadget window per process: a second call replaces nothing.
  if (Lists().m_hDevNotificationGadgetWnd == nullptr)
    Lists().m_hDevNotificationGadgetWnd = window;
  else if (window != nullptr)
    DestroyWindow(window);
}

void ZELConfig::unInitializeGadget() {
  HWND window = nullptr;
  {
    std::lock_guard<std::mutex> hold(Lists().lock);
    // The swap leaves the member null, so a second call does nothing and initializeGadget can make
    // a new window later.
    std::swap(window, Lists().m_hDevNotificationGadgetWnd);
  }
  // DestroyWindow works only on the thread that created the window, so this must run on the thread
  // that called initializeGadget.
  if (window != nullptr) DestroyWindow(window);
}

LRESULT WndProcGadget(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const DeviceMessages& m = RegisteredDeviceMessages();
  if (message != m.WM_UPDATE_DEVICE && message != m.WM_SERVER_DOWN && message != m.WM_SERVER_RESUME)
    return DefWindowProcW(hWnd, message, wParam, lParam);
  // A listener removed during this loop is still called, because the loop walks a copy.
  for (const _onDeviceUpdate& callback : GadgetCallbacks())
    if (callback) callback();
  // Both server messages also reach the settings listeners, after the device listeners: true for
  // resume, false for down.
  if (message != m.WM_UPDATE_DEVICE)
    for (const _onAdapterUpdate& callback : SettingsCallbacks())
      if (callback) callback(message == m.WM_SERVER_RESUME);
  return 1;
}

}  // namespace orvapiM
