// What the PIM commands (pims, pim-settings, backup, restore, sync) share: the device's
// configuration object with its phone served from the world, long work on a thread of its own
// while this thread pumps the device window and watches for Ctrl-C, and a progress bar.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>

#include "orvapiM/zel_config.h"
#include "tools/zelcfg/command_table.h"

namespace zelcfg {

// The initialised, armed configuration object of the device args[0], with its IrMC phone (if
// the world gives it one) served. Null after writing the one-line error: *exit holds the code.
std::unique_ptr<orvapiM::ZELConfig> OpenPimDevice(CommandContext& context, const std::string& command, int* exit);

// Runs work on a thread of its own; meanwhile pumps this thread's messages (the device window
// lives here), calls tick every slice and, once, onInterrupt when Ctrl-C comes.
void RunPumping(const std::function<void()>& work, const std::function<void()>& tick,
                const std::function<void()>& onInterrupt);

// "label [#####-----] 12/40": redrawn in place on a terminal, else a line per tenth.
class ProgressLine {
 public:
  explicit ProgressLine(std::ostream& out);
  void Update(const std::string& label, std::uint32_t current, std::uint32_t total);
  // Ends the bar's line (on a terminal); further output starts on a fresh line.
  void Break();

 private:
  std::ostream& m_out;
  bool m_terminal;
  bool m_open = false;
  std::string m_label;
  int m_lastTenth = -1;
};

// The name of a result code alone: "RESTORE_ERROR_GENERAL".
std::string RetcodeName(orvapiM::ZEL_CONFIG_RETCODE result);
// The name and number of a result code with the extended code: "BACKUP_ERROR_OBJECTGET (18),
// extended 0x81000002".
std::string ResultWithExtended(orvapiM::ZEL_CONFIG_RETCODE result, std::uint32_t extended);

}  // namespace zelcfg
