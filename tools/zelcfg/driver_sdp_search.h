// The driver search as the command line runs it: the driver client opened, one search of every
// record of a device started and waited for, the client shut down again.
#pragma once

#include "stack/sdp_types.h"

namespace zelcfg {

struct DriverSearchResult {
  bool opened = false;  // the driver could be opened (or the Windows stack carries searches)
  DWORD openError = 0;
  UINT16 status = SDP_STATUS_FAILED;  // the search's final status
};

DriverSearchResult SearchThroughDriver(const BD_ADDR bda, tSDP_DISCOVERY_DB* p_db);

}  // namespace zelcfg
