// The printer devices present behind the machine's USB printing and parallel interfaces, with
// the port name each gives ("USB001", "LPT1:"), and the class of a printer port.
#pragma once

#include "platform/base/win_types.h"

// One formatted wide line (at most PRT_TRACE_CHARS characters) of the printer support's trace.
using PRT_TRACE_CB = void (*)(LPCWSTR line);
inline constexpr size_t PRT_TRACE_CHARS = 1024;
void PrtTrace(PRT_TRACE_CB trace, LPCWSTR format, ...);

// 0 stops the enumeration (which then answers ERROR_CANCELLED).
using PRT_DEVICE_CB = int (*)(void* context, LPCWSTR instanceId, LPCWSTR portName, LPCWSTR devicePath);

// For each present interface of the class: the callback with its instance ID ('\' as '#'),
// port name and device path. The system's last error at the end (ERROR_NO_MORE_ITEMS
// normally), or ERROR_CANCELLED.
DWORD EnumPresentPrinters(const GUID& interfaceClass, PRT_DEVICE_CB callback, void* context, PRT_TRACE_CB trace);
// USB printing, then parallel: the walk over parallel ports follows unless the callback
// stopped the first one (ERROR_CANCELLED).
DWORD EnumPrinterDevices(PRT_DEVICE_CB callback, void* context, PRT_TRACE_CB trace);

// "COM" 2, "LPT" 0, "USB" 1, "DOT4" 1, else 5 (tested in that order, by "contains"); only 0
// and 1 are usable.
int PrinterPortClass(LPCWSTR portName);
inline bool IsUsablePortClass(int portClass) { return portClass == 0 || portClass == 1; }
