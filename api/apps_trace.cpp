// AppsTrace and IsDeviceUp.
#include "api/apps_trace.h"

#include "platform/debug/debug_output.h"
#include "platform/text/format.h"
#include "stack/ms_radio.h"

namespace orvapiM {

// Formats trace text for the debugger while g_dwAppsTraceFlag is non-zero; IsDeviceUp reports the
// radio state through the same path.
std::atomic<DWORD> g_dwAppsTraceFlag{0};

void AppsTraceV(LPCWSTR format, va_list args) {
  // The flag is tested before formatting, so a disabled trace costs little more than one atomic
  // load.
  if (g_dwAppsTraceFlag.load() == 0 || format == nullptr) return;
  std::u16string text = zel::text::VFormatW(format, args);
  if (text.size() > APPS_TRACE_CHARS) text.resize(APPS_TRACE_CHARS);
  OutputDebugStringW(text.c_str());
}

void AppsTrace(LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  AppsTraceV(format, args);
  va_end(args);
}

BOOL IsDeviceUp() {
  const BOOL up = MSIsRadioUp();
  AppsTrace(u"Device up %d", up);
  return up;
}

}  // namespace orvapiM
