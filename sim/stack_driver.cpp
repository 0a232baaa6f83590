// The stack driver's applications, queues and SCO links.
#include "sim/stack_driver.h"

#include <utility>

#include "sim/world.h"

namespace sim {
namespace {

constexpr std::uint32_t kLocalDeviceEnabled = 25;
constexpr std::uint32_t kLocalDeviceDisabled = 26;
constexpr std::uint32_t kFirstUnmaskedCode = 32;
constexpr std::uint32_t kLastUnmaskedCode = 34;

}  // namespace

bool StackDriverModel::Wants(const Application& a, std::uint32_t code) {
  if (!a.registered) return false;
  if (code >= kFirstUnmaskedCode && code <= kLastUnmaskedCode) return true;
  return code >= 1 && code <= 31 && (a.mask & (1u << code)) != 0;
}

std::optional<std::uint32_t> StackDriverModel::Register() {
  std::lock_guard<std::mutex> hold(m_lock);
  for (std::uint32_t i = 0; i < kDriverMaxApplications; ++i) {
    if (m_apps[i].registered) continue;
    m_apps[i] = Application{};
    m_apps[i].registered = true;
    return i;
  }
  return std::nullopt;
}

bool StackDriverModel::Deregister(std::uint32_t app) {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    if (app >= kDriverMaxApplications || !m_apps[app].registered) return false;
    m_apps[app] = Application{};
  }
  Wake({app});
  return true;
}

bool StackDriverModel::IsRegistered(std::uint32_t app) const {
  std::lock_guard<std::mutex> hold(m_lock);
  return app < kDriverMaxApplications && m_apps[app].registered;
}

bool StackDriverModel::SetReadMask(std::uint32_t app, std::uint32_t mask) {
  std::vector<std::uint32_t> woken;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    if (app >= kDriverMaxApplications || !m_apps[app].registered) return false;
    m_apps[app].mask = mask;
    for (const DriverEvent& e : std::exchange(m_deferred, {})) {
      for (std::uint32_t a : QueueLocked(e)) woken.push_back(a);
    }
  }
  Wake(woken);
  return true;
}

std::uint32_t StackDriverModel::ReadMask(std::uint32_t app) const {
  std::lock_guard<std::mutex> hold(m_lock);
  return app < kDriverMaxApplications ? m_apps[app].mask : 0;
}

StackDriverModel::Take StackDriverModel::TakeEvent(std::uint32_t app, DriverEvent* out) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (app >= kDriverMaxApplications || !m_apps[app].registered) return Take::Gone;
  auto& queue = m_apps[app].queue;
  if (queue.empty()) return Take::Empty;
  *out = queue.front();
  queue.pop_front();
  return Take::Event;
}

std::vector<std::uint32_t> StackDriverModel::QueueLocked(const DriverEvent& event) {
  std::vector<std::uint32_t> woken;
  const std::uint32_t code = DriverEventCode(event);
  for (std::uint32_t i = 0; i < kDriverMaxApplications; ++i) {
    Application& a = m_apps[i];
    if (!Wants(a, code)) continue;
    if (a.queue.size() >= kDriverMaxQueuedEvents) a.queue.pop_front();
    a.queue.push_back(event);
    woken.push_back(i);
  }
  return woken;
}

void StackDriverModel::Post(const DriverEvent& event) {
  std::vector<std::uint32_t> woken;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    woken = QueueLocked(event);
  }
  Wake(woken);
}

void StackDriverModel::PostAfterRequest(std::vector<DriverEvent> events) {
  if (events.empty()) return;
  std::vector<std::uint32_t> woken;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    bool wanted = true;
    for (const DriverEvent& e : events) {
      bool someone = false;
      for (const Application& a : m_apps) someone = someone || Wants(a, DriverEventCode(e));
      wanted = wanted && someone;
    }
    if (!wanted) {
      // Bounded like a queue: a client that never sets its mask cannot grow this.
      for (DriverEvent& e : events) {
        if (m_deferred.size() < kDriverMaxQueuedEvents) m_deferred.push_back(std::move(e));
      }
      return;
    }
    for (const DriverEvent& e : events) {
      for (std::uint32_t a : QueueLocked(e)) woken.push_back(a);
    }
  }
  Wake(woken);
}

void StackDriverModel::DropDeferred() {
  std::lock_guard<std::mutex> hold(m_lock);
  m_deferred.clear();
}

void StackDriverModel::SetWakeHook(std::function<void(std::uint32_t app)> hook) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_wake = std::move(hook);
}

void StackDriverModel::Wake(const std::vector<std::uint32_t>& apps) {
  std::function<void(std::uint32_t)> wake;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    wake = m_wake;
  }
  if (!wake) return;
  std::uint64_t seen = 0;  // each application once
  for (std::uint32_t a : apps) {
    if (seen & (std::uint64_t{1} << a)) continue;
    seen |= std::uint64_t{1} << a;
    wake(a);
  }
}

std::optional<std::uint16_t> StackDriverModel::OpenScoLink(std::optional<Address> address) {
  std::lock_guard<std::mutex> hold(m_lock);
  for (std::uint16_t i = 0; i < kDriverScoLinks; ++i) {
    if (m_sco[i].open) continue;
    m_sco[i] = ScoLink{true, address};
    return i;
  }
  return std::nullopt;
}

bool StackDriverModel::CloseScoLink(std::uint16_t index) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (index >= kDriverScoLinks || !m_sco[index].open) return false;
  m_sco[index] = ScoLink{};
  return true;
}

bool StackDriverModel::ScoLinkOpen(std::uint16_t index) const {
  std::lock_guard<std::mutex> hold(m_lock);
  return index < kDriverScoLinks && m_sco[index].open;
}

std::optional<Address> StackDriverModel::ScoLinkAddress(std::uint16_t index) const {
  std::lock_guard<std::mutex> hold(m_lock);
  if (index >= kDriverScoLinks || !m_sco[index].open) return std::nullopt;
  return m_sco[index].address;
}

void StackDriverModel::Reset() {
  std::optional<SubscriptionToken> old;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_apps = {};
    m_deferred.clear();
    m_sco = {};
    old = std::exchange(m_worldToken, std::nullopt);
  }
  if (old) TheWorld().Unsubscribe(*old);
  const SubscriptionToken token = TheWorld().Subscribe([this](const WorldEvent& e) {
    if (e.kind == WorldEventKind::RadioOn) Post(CodeEvent(kLocalDeviceEnabled));
    if (e.kind == WorldEventKind::RadioOff) Post(CodeEvent(kLocalDeviceDisabled));
  });
  std::lock_guard<std::mutex> hold(m_lock);
  m_worldToken = token;
}

StackDriverModel& TheStackDriver() {
  static StackDriverModel model;
  return model;
}

}  // namespace sim
