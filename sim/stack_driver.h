// The package's kernel stack driver as the world runs it: registered applications, each with
// a read mask and a queue of event records, the events the world and the driver's own requests
// bring about, and the driver's SCO links 0 to 2.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "sim/address.h"
#include "sim/listener_registry.h"
#include "sim/stack_driver_events.h"

namespace sim {

inline constexpr std::uint32_t kDriverMaxApplications = 49;  // handles 0 to 48
inline constexpr size_t kDriverMaxQueuedEvents = 256;  // per application; the oldest go first
inline constexpr std::uint16_t kDriverScoLinks = 3;

class StackDriverModel {
 public:
  // The lowest free handle, or none when all 49 are taken.
  std::optional<std::uint32_t> Register();
  // False for a handle that is not registered. Its readers wake to find it gone.
  bool Deregister(std::uint32_t app);
  bool IsRegistered(std::uint32_t app) const;
  // False for an unknown handle. Then the events that requests brought about go out.
  bool SetReadMask(std::uint32_t app, std::uint32_t mask);
  std::uint32_t ReadMask(std::uint32_t app) const;

  enum class Take { Event, Empty, Gone };
  Take TakeEvent(std::uint32_t app, DriverEvent* out);

  // Queues the record for every application whose mask has the code's bit; codes 32 to 34
  // have no bit and go to all.
  void Post(const DriverEvent& event);
  // Events a request brings about: they go out at once when each is asked for by some
  // application, else at the next read-mask change (after which those still not asked
  // for are dropped), as a client sets its mask only once the request was accepted.
  void PostAfterRequest(std::vector<DriverEvent> events);
  // Drops the events waiting for a mask change (a cancelled inquiry).
  void DropDeferred();

  // Told after events were queued for an application, or after it was deregistered; runs
  // outside the model's lock.
  void SetWakeHook(std::function<void(std::uint32_t app)> hook);

  // SCO links: an index for the address (an "any" link for none), or none when all are used.
  std::optional<std::uint16_t> OpenScoLink(std::optional<Address> address);
  bool CloseScoLink(std::uint16_t index);
  // Whether the link is open, and its address (none for an "any" link).
  bool ScoLinkOpen(std::uint16_t index) const;
  std::optional<Address> ScoLinkAddress(std::uint16_t index) const;

  // No applications, queues or links; listens to the world's radio again (enabled: 25,
  // disabled: 26).
  void Reset();

 private:
  struct Application {
    bool registered = false;
    std::uint32_t mask = 0;
    std::deque<DriverEvent> queue;
  };
  struct ScoLink {
    bool open = false;
    std::optional<Address> address;
  };
  static bool Wants(const Application& a, std::uint32_t code);
  void Wake(const std::vector<std::uint32_t>& apps);
  std::vector<std::uint32_t> QueueLocked(const DriverEvent& event);

  mutable std::mutex m_lock;
  std::array<Application, kDriverMaxApplications> m_apps{};
  std::vector<DriverEvent> m_deferred;
  std::array<ScoLink, kDriverScoLinks> m_sco{};
  std::function<void(std::uint32_t)> m_wake;
  std::optional<SubscriptionToken> m_worldToken;
};

StackDriverModel& TheStackDriver();

}  // namespace sim
