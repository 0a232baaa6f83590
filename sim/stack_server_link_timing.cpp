// When the events of the computer's link requests reach the sessions, and which device a live
// HID interrupt channel leads to.
#include <variant>

#include "sim/stack_server_core.h"

namespace sim {

void StackServer::Core::DispatchLinkChange(StackOutbox& outbox) {
  const std::optional<FaultValue> hold = TheWorld().Fault(kLinkHoldFault);
  const bool faultHolds = hold && std::holds_alternative<bool>(*hold) && std::get<bool>(*hold);
  LinkEventTiming timing;
  {
    std::lock_guard<std::mutex> lock(mutex);
    timing = faultHolds ? LinkEventTiming::Held : linkTiming;
    if (timing == LinkEventTiming::Held) {
      heldLinkEvents.insert(heldLinkEvents.end(), outbox.events.begin(), outbox.events.end());
      outbox.events.clear();
    }
  }
  Dispatch(outbox);
  if (timing == LinkEventTiming::BeforeReturn) WaitIdle();
}

void StackServer::SetLinkEventTiming(LinkEventTiming timing) {
  std::lock_guard<std::mutex> lock(m_core->mutex);
  m_core->linkTiming = timing;
}

int StackServer::ReleaseHeldLinkEvents() {
  StackOutbox outbox;
  {
    std::lock_guard<std::mutex> lock(m_core->mutex);
    outbox.events.swap(m_core->heldLinkEvents);
  }
  return m_core->Dispatch(outbox);
}

std::optional<Address> StackServer::HidHostOfChannel(std::int64_t channel) const {
  constexpr std::uint16_t kHidRole = 0x1124;
  if (channel <= 0) return std::nullopt;
  std::lock_guard<std::mutex> lock(m_core->mutex);
  for (const auto& [address, device] : m_core->devices)
    for (const auto& link : device.links)
      if (link.uuid16 == kHidRole && link.state == kStackStateConnected && link.handle == channel) return address;
  return std::nullopt;
}

}  // namespace sim
