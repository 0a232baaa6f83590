// The machine's printing world: the spooler's printers and default printer, the printer
// devices behind USB and parallel ports (with their IEEE 1284 device IDs and LPT status),
// the printer class drivers, and the "Spooler" service.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/address.h"

namespace sim {

struct SimPrinter {
  std::string name;    // UTF-8, as the spooler lists it
  std::string driver;
  std::string port;    // "USB001", "LPT1:", "COM1:", ...
  std::uint32_t status = 0;      // PRINTER_STATUS_* bits
  std::uint32_t attributes = 0;  // PRINTER_ATTRIBUTE_* bits
  std::vector<std::uint32_t> jobs;  // each job's JOB_STATUS_* bits
  bool openable = true;

  bool operator==(const SimPrinter&) const = default;
};

struct SimPrinterDevice {
  bool parallel = false;    // the parallel interface class, else USB printing
  std::string instanceId;   // "USB\\VID_04F9&PID_0042\\5&2A1B&0&1"
  std::optional<std::string> baseName = "USB";  // the interface key's "Base Name"; empty: missing
  std::optional<std::uint32_t> portNumber;      // "Port Number"; empty: missing
  std::uint32_t parallelNumber = 0;             // "\Device\Parallel<n>" of a parallel device
  std::optional<Address> bluetoothAddress;      // a Bluetooth printer: its address is in the path
  std::string deviceId;                         // the IEEE 1284 device ID; empty: the read fails
  std::uint8_t lptStatus = 0x18;
  bool present = true;

  bool operator==(const SimPrinterDevice&) const = default;
};

struct SimPrinterDriver {
  std::string description;
  std::vector<std::string> hardwareIds;

  bool operator==(const SimPrinterDriver&) const = default;
};

struct SimSpooler {
  bool running = true;
  std::uint32_t transitionMs = 1000;  // how long starting or stopping takes
  bool startFails = false;
  // While the spooler runs, reading a device ID fails (the spooler holds the port).
  bool holdsPorts = false;

  bool operator==(const SimSpooler&) const = default;
};

struct PrinterWorld {
  std::string defaultPrinter;
  std::vector<SimPrinter> printers;
  std::vector<SimPrinterDevice> devices;
  std::vector<SimPrinterDriver> drivers;
  SimSpooler spooler;

  bool operator==(const PrinterWorld&) const = default;
};

inline constexpr size_t kMaxPrinters = 256;
inline constexpr size_t kMaxPrinterDeviceIdBytes = 4094;

}  // namespace sim
