// Work other areas need done when a thread ends, before its handle is signalled (a thread's
// windows are gone by the time a waiter sees it finish). Threads not started by CreateThread
// get no call; their areas clean up at thread-local destruction instead.
#pragma once

namespace zel::kernel {

using ThreadExitHook = void (*)();
// Hooks run in the ending thread, in the order they were added; adding one twice is a no-op.
void AddThreadExitHook(ThreadExitHook hook);
void RunThreadExitHooks();

}  // namespace zel::kernel
