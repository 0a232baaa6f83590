// ZELConfig's members the device window calls: device and power changes, and pairing.
#include "core/stack_down_event.h"
#include "api/zel_config_internal.h"
#include "api/zel_config_state.h"
#include "core/trace.h"

namespace orvapiM {

// Passes window events on to the registered callbacks and the stack-down event. Each callback is
// copied under m_callbackLock and called after the lock is released, so it may register another
// callback without deadlocking on the non-recursive mutex. Pairing events are dropped during
// shutdown.
void ZELConfig::DeviceChangeNotification() {
  _onDeviceChange callback;
  UserData userData;
  {
    std::lock_guard<std::mutex> hold(m_state->m_callbackLock);
    callback = m_state->_onDeviceChangeNotification;
    userData = m_state->m_deviceChangeUserData;
  }
  if (callback) callback(userData);
  SignalStackDownEvent();
}

void ZELConfig::PowerBroadcastNotification() {
  // The rows are refreshed before the status change is raised, so that listeners asking for states
  // in response find the new ones.
  RefreshServiceStates(*this, kAllServiceRows);
  m_state->RaiseServiceStatusChange(0);
  SignalStackDownEvent();
}

void ZELConfig::OnDevicePairedCallback() {
  if (m_state->ShuttingDown()) return;
  _OnDevicePairedCallback callback;
  {
    std::lock_guard<std::mutex> hold(m_state->m_callbackLock);
    callback = m_state->m_DevicePairedCallback;
  }
  if (callback) callback();
}

void ZELConfig::OnDevicePrePairedCallback() {
  if (m_state->ShuttingDown()) return;
  _OnDevicePrePairedCallback callback;
  {
    std::lock_guard<std::mutex> hold(m_state->m_callbackLock);
    callback = m_state->m_DevicePrePairedCallback;
  }
  if (callback) callback();
}

}  // namespace orvapiM
