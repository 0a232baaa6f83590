// The reference count of an object handed out through one interface: made with one
// reference, deleted (as its own class) when the last one is released. Counts are atomic,
// since callers on any thread may add and release references.
#pragma once

#include <atomic>

#include "platform/base/win_types.h"

namespace zel::com {

template <typename Derived, typename Interface>
class RefCounted : public Interface {
 public:
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override {
    const ULONG left = --m_refs;
    if (left == 0) delete static_cast<Derived*>(this);
    return left;
  }

 protected:
  RefCounted() = default;
  ~RefCounted() = default;

 private:
  std::atomic<ULONG> m_refs{1};
};

}  // namespace zel::com
