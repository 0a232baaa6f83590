// Stand-ins of the package's radio-support and installation services behind their named
// pipes. Each records every request; the radio-support service answers the radio state of
// the world (byte 0 of the reply to a query; 0, S_OK, in bytes 0-3 of an on/off reply), the
// installation service a raw RSSI request with byte 0 = 1 and byte 1 the RSSI set here, and
// every other request with zeros.
#pragma once

#include <string>
#include <vector>

#include "platform/base/win_types.h"

namespace zel::package {

struct ServiceRequest {
  std::string pipe;
  std::vector<BYTE> bytes;
};

// Registers both pipe servers (again after the pipe table was reset); clears the log.
void RegisterPackageServices();
std::vector<ServiceRequest> ServiceRequests();
void SetServiceRawRssi(BYTE rssi);

}  // namespace zel::package
