// The process-wide factory slot of the command queue manager.
#include "ftp/command_state_mgr_link.h"

#include <atomic>

namespace {
std::atomic<PFN_CREATE_COMMAND_STATE_MGR> g_pfnCreate{nullptr};
}  // namespace

void SetCommandStateMgrFactory(PFN_CREATE_COMMAND_STATE_MGR pfnCreate) { g_pfnCreate.store(pfnCreate); }
PFN_CREATE_COMMAND_STATE_MGR GetCommandStateMgrFactory() { return g_pfnCreate.load(); }
