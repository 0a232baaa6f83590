// The event-trace library stand-in: its export keeps the most recent calls for tests to read.
#include "package/event_trace/event_trace_library.h"

#include <cstring>
#include <deque>
#include <mutex>
#include <type_traits>

#include "platform/base/win_error.h"
#include "platform/module/module_registry.h"

namespace zel::package {
namespace {

// Bounds what a long-running host keeps when nobody reads the record.
constexpr size_t kMaxRecordedCalls = 1000;
// Trace lines are at most 999 bytes; anything longer is cut here, never read past.
constexpr size_t kMaxRecordedText = 4096;

std::mutex g_lock;
std::deque<EventTraceCall>& Calls() {
  static auto* calls = new std::deque<EventTraceCall>;  // outlives static destructors of hosts
  return *calls;
}

DWORD ZelEventTraceWpp_LogEvent(int iLevel, int iSubsystem, const char* buf) {
  std::string text = buf ? std::string(buf, strnlen(buf, kMaxRecordedText)) : std::string();
  std::lock_guard<std::mutex> g(g_lock);
  auto& calls = Calls();
  if (calls.size() == kMaxRecordedCalls) calls.pop_front();
  calls.push_back({iLevel, iSubsystem, std::move(text)});
  return ERROR_SUCCESS;
}

}  // namespace

void RegisterEventTraceLibrary() {
  static_assert(std::is_same_v<decltype(&ZelEventTraceWpp_LogEvent), PFN_ZelEventTraceWpp_LogEvent>);
  zel::module::RegisterModule(ZEL_EVENT_TRACE_LIBRARY_NAME,
                              {{ZEL_EVENT_TRACE_EXPORT_NAME, zel::module::AsFarProc(&ZelEventTraceWpp_LogEvent)}});
}

void UnregisterEventTraceLibrary() { zel::module::UnregisterModule(ZEL_EVENT_TRACE_LIBRARY_NAME); }

std::vector<EventTraceCall> EventTraceCalls() {
  std::lock_guard<std::mutex> g(g_lock);
  return {Calls().begin(), Calls().end()};
}

void ClearEventTraceCalls() {
  std::lock_guard<std::mutex> g(g_lock);
  Calls().clear();
}

}  // namespace zel::package
