// Test and scenario support: key deletions that fail on purpose, as when another program holds
// the key open (the world's fault "registry.deleteFailures" is the number of them).
#pragma once

#include "platform/base/win_types.h"

namespace zel::registry {

inline constexpr char kDeleteFailuresFault[] = "registry.deleteFailures";

// The next count key deletions (RegDeleteKeyW, RegDeleteTreeW, SHDeleteKeyW) fail with
// ERROR_ACCESS_DENIED and change nothing; 0 ends it.
void ScriptDeleteFailures(unsigned count);
// True (and one fewer left) when the next deletion is to fail.
bool ConsumeDeleteFailure();

}  // namespace zel::registry
