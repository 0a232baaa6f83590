// The machine's COM ports: one per modem of the world's devices ("COM<port>"), each a
// device file with the simulated modem behind it.
#pragma once

#include <vector>

#include "platform/comm/comm.h"

namespace zel::comm {

// Registers the ports of the world's modems now, replacing those installed before. While the
// stack server is down the ports installed are gone: pending I/O ends, later calls fail.
void InstallSerialPorts();
// Removes every installed port (open handles keep theirs until closed).
void RemoveSerialPorts();
// The port numbers installed, ascending.
std::vector<DWORD> InstalledSerialPorts();
// Every state SetCommState gave the port since it was installed (tests).
std::vector<DCB> SerialPortStateHistory(DWORD port);

}  // namespace zel::comm
