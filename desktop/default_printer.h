// The Windows default printer as the printing feature watches it: its device behind a USB or
// parallel port, the device's IEEE 1284 ID kept in a registry cache, Bluetooth printers told
// from local ones, and the spooler stopped and started around a device ID read.
#pragma once

#include <optional>
#include <vector>

#include "desktop/printer_enum.h"

inline constexpr WCHAR PRT_CACHE_KEY[] = u"Software\\Veltrix\\BtConfig\\BTPrtCache";
inline constexpr DWORD PRT_MAX_1284_BYTES = 4096;
inline constexpr DWORD PRT_DEVICE_ID_AREA = 4094;
inline constexpr int PRT_UPDATE_RETRIES = 5;
inline constexpr DWORD PRT_UPDATE_RETRY_MS = 2000;
inline constexpr DWORD PRT_SPOOLER_POLL_MS = 500;
inline constexpr int PRT_SPOOLER_POLLS = 19;
inline constexpr DWORD PRT_SPOOLER_RESTART_MS = 2000;
inline constexpr DWORD ERROR_NO_MATCHING_PRINTER_DEVICE = 4304;  // no device behind the port
inline constexpr DWORD ERROR_PRINTER_NOT_USABLE = 3012;          // no printer, or an unusable port

// A 1284 blob: 16-bit big-endian total length (ID + 2), then the ID. 00 00: a Bluetooth
// printer, never used.
using Blob1284 = std::vector<BYTE>;
// A stored blob is used only when its length field agrees with its size.
bool IsValidBlob1284(const Blob1284& blob);
inline bool IsBluetoothBlob1284(const Blob1284& blob) { return blob.size() == 2 && blob[0] == 0 && blob[1] == 0; }

class CDefaultPrinter {
 public:
  explicit CDefaultPrinter(PRT_TRACE_CB trace = nullptr) : m_trace(trace) {}

  static std::optional<Blob1284> read1284(LPCWSTR devicePath, DWORD* length, PRT_TRACE_CB trace);
  bool GetPrinter(WString* name, WString* instanceId, WString* devicePath, WString* port, WString* driver);
  std::optional<Blob1284> Get1284(const WString& instanceId);
  bool Update1284(const WString& devicePath, const WString& instanceId);
  bool SetEmpty1284(const WString& instanceId);
  bool StartStopSpooler(bool start, bool* noServiceManager);
  // True when the default printer changed.
  bool Update(bool* noServiceManager);
  void Reset();

  const WString& Name() const { return m_strName; }
  const WString& Driver() const { return m_strDriver; }
  const WString& Port() const { return m_strPort; }
  const WString& InstanceId() const { return m_strInstanceId; }
  const Blob1284& Blob() const { return m_blob; }

 private:
  WString m_strName;
  WString m_strDriver;
  WString m_strPort;
  WString m_strInstanceId;
  Blob1284 m_blob;
  PRT_TRACE_CB m_trace;
};

// An LPT-style status byte of the printer (0x18 ready), 0 when it cannot be opened or read.
BYTE GetPrinterStatusByte(LPCWSTR printerName, int portClass, LPCWSTR devicePath);
