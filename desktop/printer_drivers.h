// The printer class drivers, and whether a printer's driver is one of the Bluetooth printer
// enumerator ("BTHPRINT\").
#pragma once

#include <vector>

#include "desktop/printer_enum.h"

// description, hardware IDs; 0 stops the walk.
using PRT_DRIVER_CB = int (*)(void* context, const WString& description, const std::vector<WString>& hardwareIds);

class CAllPrtDrivers {
 public:
  explicit CAllPrtDrivers(PRT_TRACE_CB trace = nullptr) : m_trace(trace) {}
  // True when a callback stopped the walk.
  bool Enum(PRT_DRIVER_CB callback, void* context);

 private:
  struct Driver {
    WString description;
    std::vector<WString> hardwareIds;
  };
  bool Build();
  PRT_TRACE_CB m_trace;
  bool m_built = false;
  std::vector<Driver> m_drivers;
};

bool IsBtDrvInstalled(LPCWSTR driverName, PRT_TRACE_CB trace);
