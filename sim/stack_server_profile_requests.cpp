// The stack server's ActiveSync state query and voice-recognition operations.
#include "sim/remote_fs.h"
#include "sim/stack_server_core.h"

namespace sim {

StackRc StackServer::ActiveSyncState(StackSessionId session, Address address, std::uint32_t* state) {
  return m_core->Request(session, StackOp::BusGetActiveSyncState, {AddressArg(address)}, [&](StackOutbox&) {
    if (!TheWorld().Device(address)) return kStackDeviceUnknown;
    *state = m_core->Device(address).activeSyncState;
    return kStackOk;
  });
}

// The recognition engine answers an operation with the statuses the world's scenario lists for
// it, in order, to the session that asked.
StackRc StackServer::PerformVrOperation(StackSessionId session, std::uint32_t operation) {
  return m_core->Request(session, StackOp::PerformVROperation, {NumberArg("operation", operation)},
                         [&](StackOutbox& outbox) {
                           if (operation < kStackFirstVrOperation || operation > kStackLastVrOperation)
                             return kStackInvalidParameter;
                           for (const VrStatusStep& step : TheWorld().Snapshot().vr) {
                             if (step.operation != operation) continue;
                             outbox.events.push_back({.kind = StackEventKind::VrStatus,
                                                      .session = session,
                                                      .status = static_cast<std::uint32_t>(step.status),
                                                      .text = Utf8ToUtf16(step.text)});
                           }
                           return kStackOk;
                         });
}

}  // namespace sim
