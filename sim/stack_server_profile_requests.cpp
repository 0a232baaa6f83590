// The stack server's ActiveSync state query and voice-recognition operations.
#include "sim/stack_server_core.h"

namespace sim {

StackRc StackServer::ActiveSyncState(StackSessionId session, Address address, std::uint32_t* state) {
  return m_core->Request(session, StackOp::BusGetActiveSyncState, {AddressArg(address)}, [&](StackOutbox&) {
    if (!TheWorld().Device(address)) return kStackDeviceUnknown;
    *state = m_core->Device(address).activeSyncState;
    return kStackOk;
  });
}

// The recognition engine's answers are not modelled: the request is checked and recorded, and
// VrStatus events come only when a test fires them.
StackRc StackServer::PerformVrOperation(StackSessionId session, std::uint32_t operation) {
  return m_core->Request(session, StackOp::PerformVROperation, {NumberArg("operation", operation)}, [&](StackOutbox&) {
    return operation >= kStackFirstVrOperation && operation <= kStackLastVrOperation ? kStackOk
                                                                                     : kStackInvalidParameter;
  });
}

}  // namespace sim
