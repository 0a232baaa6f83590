// The recorder's log, shared by every thread; a relaxed flag keeps the off state cheap.
#include "platform/registry/recorder.h"

#include <atomic>
#include <mutex>

#include "platform/registry/recorder_log.h"

namespace zel::registry {

namespace {
struct Log {
  std::atomic<bool> on{false};
  std::mutex lock;
  std::vector<RecordedRegCall> calls;
};
Log& TheLog() {
  static Log* log = new Log;  // outlives static destructors of callers
  return *log;
}
}  // namespace

void Recorder::Start() { TheLog().on.store(true, std::memory_order_relaxed); }
void Recorder::Stop() { TheLog().on.store(false, std::memory_order_relaxed); }

void Recorder::Clear() {
  std::lock_guard<std::mutex> guard(TheLog().lock);
  TheLog().calls.clear();
}

std::vector<RecordedRegCall> Recorder::Calls() {
  std::lock_guard<std::mutex> guard(TheLog().lock);
  return TheLog().calls;
}

bool RecorderOn() { return TheLog().on.load(std::memory_order_relaxed); }

void Record(RecordedRegCall call) {
  Log& log = TheLog();
  std::lock_guard<std::mutex> guard(log.lock);
  log.calls.push_back(std::move(call));
}

}  // namespace zel::registry
