// The instance state's helpers used by every member group.
#include "api/zel_config_state.h"

#include <cstring>

#include "core/trace.h"
#include "stack/ms_conversions.h"

namespace orvapiM {

// The callback and its user data are copied together under the lock and used after its release, so
// the callback may itself take m_callbackLock.
void ZELConfigState::RaiseServiceStatusChange(std::int32_t status) {
  _OnServiceStatusChange callback;
  UserData userData;
  {
    std::lock_guard<std::mutex> hold(m_callbackLock);
    callback = _onServiceStatusChange;
    userData = _onServiceStatusChangeUserData;
  }
  if (callback) callback(m_myBDA.load(), userData, status);
}

bool ZELConfigState::ShuttingDown() const {
  if (!m_fShutdown.load()) return false;
  ZelTrace("+ZELConfig m_fShutdown");
  return true;
}

// bda must have room for BD_ADDR_LEN bytes.
void ZELConfigState::AddressBytes(BYTE* bda) const {
  BLUETOOTH_ADDRESS address;
  address.ullLong = m_myBDA.load();
  BthAddrToBDA(bda, &address);
}

// A null address matches nothing, so MAPStateChangeCallback ignores a report without one.
bool ZELConfigState::IsOwnAddress(const BYTE* bda) const {
  BYTE own[BD_ADDR_LEN];
  AddressBytes(own);
  return bda != nullptr && std::memcmp(own, bda, BD_ADDR_LEN) == 0;
}

}  // namespace orvapiM
