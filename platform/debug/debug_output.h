// The debugger output channel (OutputDebugString). Lines go to a replaceable sink so tests
// can capture them byte for byte; by default they go to stderr when VELTRIX_DEBUG_OUTPUT is set.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/base/win_types.h"

void OutputDebugStringA(LPCSTR text);
void OutputDebugStringW(LPCWSTR text);

namespace zel::debug {

// The sink receives each call's text unchanged (narrow; wide text arrives as UTF-8).
using Sink = std::function<void(const std::string&)>;
void SetSink(Sink sink);  // empty sink restores the default

// Captures everything written while it lives; thread-safe.
class ScopedCapture {
 public:
  ScopedCapture();
  ~ScopedCapture();
  ScopedCapture(const ScopedCapture&) = delete;
  ScopedCapture& operator=(const ScopedCapture&) = delete;
  std::vector<std::string> Lines() const;

 private:
  struct State;
  State* m_state;
};

}  // namespace zel::debug
