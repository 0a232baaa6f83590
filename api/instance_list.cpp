// Each thread counts the pins it holds per index, so that removal from inside an instance's
// own callback waits for the other threads only.
#include "api/instance_list.h"

#include <map>

namespace orvapiM {
namespace {
// Lets callbacks that carry only an index reach an instance without it being removed under them.
// Slots are appended and never erased, so an index is not reused; Remove only empties its slot.
// Pin and PinAll raise the slot's count and this thread's count together, and releasing the
// InstancePin lowers both. A pin must therefore be released on the thread that took it, or the two
// counts disagree and a waiting removal may not end.
thread_local std::map<DWORD, int> t_pinsHeld;
}  // namespace

InstancePin::InstancePin(InstanceList* list, DWORD index, ZELConfig* instance)
    : m_list(list), m_index(index), m_instance(instance) {}

InstancePin::InstancePin(InstancePin&& other) noexcept
    : m_list(other.m_list), m_index(other.m_index), m_instance(other.m_instance) {
  other.m_list = nullptr;
  other.m_instance = nullptr;
}

InstancePin& InstancePin::operator=(InstancePin&& other) noexcept {
  if (this != &other) {
    // The old pin goes first; overwriting it would leave its count raised for good.
    Release();
    m_list = other.m_list;
    m_index = other.m_index;
    m_instance = other.m_instance;
    other.m_list = nullptr;
    other.m_instance = nullptr;
  }
  return *this;
}

InstancePin::~InstancePin() { Release(); }

void InstancePin::Release() {
  if (m_list != nullptr) m_list->Unpin(m_index);
  m_list = nullptr;
  m_instance = nullptr;
}

DWORD InstanceList::Add(ZELConfig* instance) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_slots.push_back({instance, 0});
  return static_cast<DWORD>(m_slots.size() - 1);
}

void InstanceList::Remove(DWORD index, const ZELConfig* instance) {
  std::unique_lock<std::mutex> lock(m_mutex);
  if (index >= m_slots.size() || m_slots[index].instance != instance) return;
  // Emptied before the wait, so no new pin can be taken and the count can only fall.
  m_slots[index].instance = nullptr;
  WaitForOthers(lock, index);
}

void InstanceList::WaitForOtherPins(DWORD index) {
  std::unique_lock<std::mutex> lock(m_mutex);
  WaitForOthers(lock, index);
}

void InstanceList::WaitForOthers(std::unique_lock<std::mutex>& lock, DWORD index) {
  if (index >= m_slots.size()) return;
  auto own = t_pinsHeld.find(index);
  const int mine = own == t_pinsHeld.end() ? 0 : own->second;
  // With 3 pins of which this thread holds 1, the wait ends when the count reaches 1; waiting for
  // 0 would deadlock a removal made inside a callback.
  m_unpinned.wait(lock, [&] { return m_slots[index].pins == mine; });
}

InstancePin InstanceList::Pin(DWORD index) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (index >= m_slots.size() || m_slots[index].instance == nullptr) return {};
  ++m_slots[index].pins;
  ++t_pinsHeld[index];
  return InstancePin(this, index, m_slots[index].instance);
}

std::vector<InstancePin> InstanceList::PinAll() {
  std::lock_guard<std::mutex> lock(m_mutex);
  std::vector<InstancePin> pins;
  // Ascending index gives the order in which instances were added, which IsLeadWindow relies on.
  for (DWORD index = 0; index < m_slots.size(); ++index) {
    if (m_slots[index].instance == nullptr) continue;
    ++m_slots[index].pins;
    ++t_pinsHeld[index];
    pins.push_back(InstancePin(this, index, m_slots[index].instance));
  }
  return pins;
}

size_t InstanceList::Size() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_slots.size();
}

void InstanceList::Unpin(DWORD index) {
  std::lock_guard<std::mutex> lock(m_mutex);
  --m_slots[index].pins;
  if (--t_pinsHeld[index] == 0) t_pinsHeld.erase(index);
  // Notified under the lock: the remover may free the instance as soon as it wakes.
  m_unpinned.notify_all();
}

InstanceList& ConfigList() {
  static InstanceList list;
  return list;
}

}  // namespace orvapiM
