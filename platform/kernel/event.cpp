// Events: manual-reset ones stay signalled until reset; auto-reset ones release one waiter.
#include "platform/base/win_error.h"
#include "platform/kernel/named_objects.h"
#include "platform/kernel/sync.h"
#include "platform/text/code_page.h"

namespace zel::kernel {

namespace {
// Keeps one signalled flag per event and wakes waiters when it is set. SetEvent and ResetEvent
// find the object through its handle and change the flag under the dispatcher lock, so neither may
// be called with that lock held. A wait that succeeds consumes the flag through Acquire unless the
// event is manual-reset. The flag does not count: setting an auto-reset event twice before a wait
// releases one waiter.
class Event : public Waitable {
 public:
  Event(bool manualReset, bool signaled) : m_manualReset(manualReset), m_signaled(signaled) {}
  bool IsSignaledFor(DWORD) const override { return m_signaled; }
  bool Acquire(DWORD) override {
    if (!m_manualReset) m_signaled = false;
    // Acquire answers whether the object was abandoned, which an event cannot be.
    return false;
  }
  void Set(bool signaled) {
    std::lock_guard<std::mutex> g(DispatcherLock());
    m_signaled = signaled;
    if (signaled) WakeWaiters();
  }

 private:
  const bool m_manualReset;
  bool m_signaled;
};

BOOL SetEventState(HANDLE handle, bool signaled) {
  // Null for a closed handle and for one that names another kind of object.
  auto event = LookupHandleAs<Event>(handle);
  if (!event) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  event->Set(signaled);
  return TRUE;
}
}  // namespace

}  // namespace zel::kernel

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCWSTR name) {
  using zel::kernel::Event;
  return zel::kernel::CreateNamed<Event>(
      name, [&] { return std::make_shared<Event>(bManualReset != FALSE, bInitialState != FALSE); });
}

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES sa, BOOL bManualReset, BOOL bInitialState, LPCSTR name) {
  if (!name) return CreateEventW(sa, bManualReset, bInitialState, nullptr);
  const std::u16string wide = zel::text::AnsiToWide(name);
  return CreateEventW(sa, bManualReset, bInitialState, wide.c_str());
}

HANDLE OpenEventW(DWORD, BOOL, LPCWSTR name) { return zel::kernel::OpenNamed<zel::kernel::Event>(name); }

BOOL SetEvent(HANDLE event) { return zel::kernel::SetEventState(event, true); }
BOOL ResetEvent(HANDLE event) { return zel::kernel::SetEventState(event, false); }
