// Debugger output: one process-wide sink under a lock, so lines from threads never interleave.
#include "platform/debug/debug_output.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/text/utf.h"

namespace zel::debug {
namespace {
// Sends debug text to one replaceable sink, or to stderr when none is set and the environment
// variable exists. The sink runs with the mutex held, so it must not write debug output or call
// SetSink itself. A ScopedCapture puts back the default when it ends, not the sink that was there
// before it.
std::mutex& SinkLock() {
  static std::mutex m;
  return m;
}
Sink& CurrentSink() {
  static Sink s;
  return s;
}
void Emit(const std::string& text) {
  std::lock_guard<std::mutex> g(SinkLock());
  if (CurrentSink()) {
    CurrentSink()(text);
  } else if (std::getenv("VELTRIX_DEBUG_OUTPUT")) {
    std::fputs(text.c_str(), stderr);
  }
}
}  // namespace

void SetSink(Sink sink) {
  std::lock_guard<std::mutex> g(SinkLock());
  CurrentSink() = std::move(sink);
}

struct ScopedCapture::State {
  mutable std::mutex lock;
  std::vector<std::string> lines;
};

ScopedCapture::ScopedCapture() : m_state(new State) {
  State* s = m_state;
  SetSink([s](const std::string& t) {
    std::lock_guard<std::mutex> g(s->lock);
    s->lines.push_back(t);
  });
}

ScopedCapture::~ScopedCapture() {
  // The sink goes first: SetSink waits for an Emit in progress, so no thread is still using the
  // state when it is deleted.
  SetSink(nullptr);
  delete m_state;
}

std::vector<std::string> ScopedCapture::Lines() const {
  std::lock_guard<std::mutex> g(m_state->lock);
  return m_state->lines;
}

}  // namespace zel::debug

void OutputDebugStringA(LPCSTR text) { zel::debug::Emit(text ? text : ""); }

void OutputDebugStringW(LPCWSTR text) {
  zel::debug::Emit(text ? zel::text::Utf16ToUtf8(text) : std::string());
}
