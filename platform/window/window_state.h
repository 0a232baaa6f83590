// The window layer's shared state: windows, classes and thread queues behind one lock.
// Procedures are never called with the lock held. Lock order: StateLock, then the kernel's
// dispatcher lock (queue signals); never the other way round.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/kernel/waitable.h"
#include "platform/window/device_notification.h"
#include "platform/window/window.h"

namespace zel::window {

std::mutex& StateLock();

struct WindowClass {
  ATOM atom = 0;
  std::u16string name;
  WNDCLASSEXW info{};  // lpszClassName points at name
};

// One RegisterDeviceNotificationW: who hears, and what about.
struct DeviceRegistration {
  HWND hwnd;
  DWORD deviceType;  // DBT_DEVTYP_DEVICEINTERFACE or DBT_DEVTYP_HANDLE
  bool allInterfaceClasses;
  GUID interfaceClass;
  HANDLE handle;
};

struct Window {
  HWND hwnd = nullptr;
  DWORD threadId = 0;
  std::shared_ptr<const WindowClass> cls;
  WNDPROC proc = nullptr;
  HWND parent = nullptr;  // HWND_MESSAGE for message-only windows
  DWORD style = 0;
  DWORD exStyle = 0;
  HINSTANCE instance = nullptr;
  LONG_PTR id = 0;
  LONG_PTR userData = 0;
  std::vector<BYTE> extra;
  std::u16string text;
  bool destroying = false;

  bool IsTopLevel() const { return parent == nullptr; }
  bool IsChild() const { return parent != nullptr && parent != HWND_MESSAGE; }
};

// A message sent from another thread; the sender waits on it until it is answered.
class SentMessage : public kernel::Waitable {
 public:
  SentMessage(const MSG& m) : msg(m) {}
  bool IsSignaledFor(DWORD) const override { return m_answered; }
  void Answer(LRESULT r);  // takes the dispatcher lock
  LRESULT Result() const;  // valid once answered
  const MSG msg;

 private:
  bool m_answered = false;
  LRESULT m_result = 0;
};

// What a thread waiting on its queue can be woken by. Kinds are QS_ bits: those that
// arrived since the thread last looked, and those present now.
class QueueSignal : public kernel::Waitable {
 public:
  bool IsSignaledFor(DWORD) const override;
  // All take the dispatcher lock.
  void Arrived(DWORD kinds);
  void Looked(DWORD presentKinds);
  void SetPresent(DWORD presentKinds);
  void Arm(DWORD mask, bool whileAvailable);

 private:
  DWORD m_new = 0;
  DWORD m_present = 0;
  DWORD m_mask = 0;
  bool m_whileAvailable = false;
};

struct Timer {
  HWND hwnd;
  UINT_PTR id;
  ULONGLONG elapseMs;
  ULONGLONG dueMs;  // on the clock's tick
  TIMERPROC proc;
};

struct MessageQueue {
  DWORD threadId = 0;
  std::deque<MSG> posted;
  std::deque<std::shared_ptr<SentMessage>> sent;
  bool quitPosted = false;
  int quitCode = 0;
  std::vector<Timer> timers;
  UINT_PTR nextThreadTimerId = 1;
  std::shared_ptr<QueueSignal> signal = std::make_shared<QueueSignal>();

  DWORD PresentKinds() const;
};

struct State {
  std::map<HWND, Window> windows;  // HWNDs grow, so this is creation order
  std::map<std::u16string, std::shared_ptr<WindowClass>> classes;  // by upper-cased name
  std::map<DWORD, std::shared_ptr<MessageQueue>> queues;
  uintptr_t nextHwnd = 0x10010;
  std::map<HDEVNOTIFY, DeviceRegistration> devices;
  uintptr_t nextDeviceNotification = 0x1000;
  HWND foreground = nullptr;
  std::map<DWORD, HWND> focus;
};

// With StateLock held.
State& TheState();
Window* FindWindowRecord(HWND hwnd);
MessageQueue* FindQueue(DWORD threadId);
// Top-level windows that broadcasts reach, oldest first.
std::vector<HWND> BroadcastTargets();

// The calling thread's queue, made on first use; takes StateLock itself.
std::shared_ptr<MessageQueue> CurrentQueue();
// Drops the thread's windows, timers and queue when it ends; answers pending sends with 0.
void RetireThreadQueue(DWORD threadId);

// Adds a posted message to the owner's queue; StateLock held.
void EnqueuePosted(MessageQueue& q, const MSG& msg);

// The procedure of a live window, or null; takes StateLock itself.
WNDPROC WindowProcOf(HWND hwnd);
DWORD WindowThreadOf(HWND hwnd);  // 0 for no window

// Handles every message other threads have sent to the calling thread.
void HandleSentMessages();

}  // namespace zel::window
