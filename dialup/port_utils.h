// CBtPortUtils and CBtModemUtils: which COM ports and modems the machine has and which of
// them belong to Bluetooth, from the package's device library and the COM port database.
#pragma once

#include <cstddef>

#include "package/device_library/device_library.h"
#include "platform/base/win_types.h"

class CBtPortUtils {
 public:
  static constexpr int kPorts = 127;  // indexed by port number; 0 is never filled
  static constexpr DWORD kComDbBitsBytes = 16;

  struct Record {
    DWORD fBluetooth;     // 1 for a Bluetooth port
    ZELDEVICE_PORT port;  // its dwPortNumber (offset 524): 0 = free
    DWORD fInUse;
  };

  CBtPortUtils() { ClearAll(); }

  // 0 success; 1 when the device library, its export or its call fails (the lists stay empty).
  DWORD Refresh();
  bool IsFree(int index) const;
  bool IsBluetooth(int index) const;
  bool IsInUse(int index) const;
  int FirstFreeIndex(int start) const;  // 0 when none below kPorts
  DWORD FindPort(int start, DWORD fBluetooth) const;  // the first used port with that flag, or 0
  void Clear(int index);
  DWORD Count() const { return m_dwCount; }
  const Record& At(int index) const { return m_records[index]; }

  bool m_fBusPorts = false;  // also take Bluetooth bus ports; nothing sets it

 private:
  void ClearAll();
  static bool Valid(int index) { return index >= 0 && index < kPorts; }

  DWORD m_dwCount = 0;
  Record m_records[kPorts];
};
static_assert(sizeof(CBtPortUtils::Record) == 532);
static_assert(offsetof(CBtPortUtils::Record, port) + offsetof(ZELDEVICE_PORT, dwPortNumber) == 524);
static_assert(offsetof(CBtPortUtils::Record, fInUse) == 528);

class CBtModemUtils {
 public:
  static constexpr int kModems = 16;

  struct Record {
    DWORD fBluetooth;  // the name holds "Bluetooth"
    ZELDEVICE_MODEM modem;
  };

  CBtModemUtils() { Refresh(); }

  DWORD Refresh();
  int Find(DWORD fBluetooth, int start) const;  // kModems when none
  bool IsBluetooth(int index) const;
  DWORD Count() const { return m_dwCount; }
  const Record& At(int index) const { return m_records[index]; }

 private:
  DWORD m_dwCount = 0;
  Record m_records[kModems] = {};
};
static_assert(sizeof(CBtModemUtils::Record) == 528);
