// m_ConfigList: the process-wide list of ZELConfig instances. An instance's position is its
// index for the life of the process: leaving empties the position, it never closes the list
// up. Native callbacks reach an instance only through a pin, and removal waits until no other
// thread holds one, so an instance is never used by a callback after it has left.
#pragma once

#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/base/win_types.h"

namespace orvapiM {

class ZELConfig;
class InstanceList;

// Holds an instance in the list while a callback uses it; empty when the index names none.
class InstancePin {
 public:
  InstancePin() = default;
  InstancePin(InstancePin&& other) noexcept;
  InstancePin& operator=(InstancePin&& other) noexcept;
  InstancePin(const InstancePin&) = delete;
  InstancePin& operator=(const InstancePin&) = delete;
  ~InstancePin();

  explicit operator bool() const { return m_instance != nullptr; }
  ZELConfig* operator->() const { return m_instance; }
  ZELConfig& operator*() const { return *m_instance; }

 private:
  friend class InstanceList;
  InstancePin(InstanceList* list, DWORD index, ZELConfig* instance);
  void Release();

  InstanceList* m_list = nullptr;
  DWORD m_index = 0;
  ZELConfig* m_instance = nullptr;
};

class InstanceList {
 public:
  // Appends the instance; its index.
  DWORD Add(ZELConfig* instance);
  // Empties the instance's position, then waits until callbacks on other threads have let it go.
  void Remove(DWORD index, const ZELConfig* instance);
  // Waits until no other thread holds a pin of the instance (it stays in the list).
  void WaitForOtherPins(DWORD index);
  InstancePin Pin(DWORD index);
  // Pins of every instance in list order, taken at once.
  std::vector<InstancePin> PinAll();
  size_t Size() const;

 private:
  friend class InstancePin;
  struct Slot {
    ZELConfig* instance = nullptr;
    int pins = 0;
  };
  void Unpin(DWORD index);
  void WaitForOthers(std::unique_lock<std::mutex>& lock, DWORD index);

  mutable std::mutex m_mutex;
  std::condition_variable m_unpinned;
  std::vector<Slot> m_slots;
};

InstanceList& ConfigList();

}  // namespace orvapiM
