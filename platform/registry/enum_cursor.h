// Where the last enumeration by index through one open key stopped, so that asking for the
// next index continues from that row instead of counting the rows before it again.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/win_types.h"
#include "platform/registry/database.h"

namespace zel::registry {

struct EnumCursor {
  int64_t key = 0;       // the key row enumerated
  DWORD next = 0;        // the index that continues from `after`
  std::string after;     // subkeys: the fold of the entry at next - 1
  int64_t afterId = 0;   // values: the row id of the entry at next - 1
  ChangeStamp stamp{};   // the database as it was when the cursor was placed
  bool placed = false;

  // The cursor may continue the walk at `index` of `keyId`: placed there on this database,
  // with no change committed since (by this connection or any other).
  bool Continues(int64_t keyId, DWORD index, const ChangeStamp& now) const {
    return placed && key == keyId && next == index && index != 0 && stamp == now;  // 0: a new walk
  }
};

}  // namespace zel::registry
