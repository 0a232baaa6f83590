// The machine's ActiveSync installation.
#include "sim/scenario_active_sync_section.h"

namespace sim {
namespace {
// Reads one JSON object into a local ActiveSyncMachine and moves it to the caller only after the
// last check, so a failed read leaves *out as it was.
constexpr size_t kMaxSerialPortBytes = 16;
constexpr size_t kMaxFolderBytes = 259;
}  // namespace

bool ReadActiveSyncSection(const Json& value, const std::string& path, ReadProblem& problem, ActiveSyncMachine* out) {
  ObjectReader r(value, path, problem);
  ActiveSyncMachine machine;
  // Set before the read, so a section that omits "installed" still describes an installed machine.
  machine.installed = true;
  r.Bool("installed", &machine.installed);
  r.Unsigned("connectTypesAllowed", Presence::Optional, &machine.connectTypesAllowed);
  r.String("serialPort", Presence::Optional, kMaxSerialPortBytes, &machine.serialPort);
  r.String("installedDir", Presence::Optional, kMaxFolderBytes, &machine.installedDir);
  if (!r.RejectUnknownMembers()) return false;
  // Without the cast, UTF-8 bytes above 0x7F would be negative where char is signed and fail here.
  for (char c : machine.serialPort + machine.installedDir)
    if (static_cast<unsigned char>(c) < 0x20) return problem.Fail(path, "a control character in a text");
  *out = std::move(machine);
  return true;
}

}  // namespace sim
