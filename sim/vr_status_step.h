// A voice-recognition status the stack server raises when an operation is performed, as a
// scenario's "vr" list gives them.
#pragma once

#include <cstdint>
#include <string>

namespace sim {

struct VrStatusStep {
  std::uint32_t operation = 1;  // 1 train, 2 cancel, 3 hang up, 4 done, 5 back
  std::int32_t status = 0;
  std::string text;  // UTF-8; the status data

  bool operator==(const VrStatusStep&) const = default;
};

}  // namespace sim
