// g_hStackDownEvent: one manual-reset, initially non-signalled event for the whole process,
// signalled when the device or the stack server goes away, so that long waits (backup and
// restore) end. Every live instance holds a reference from its construction to its Dispose;
// the last release closes the event, and nothing signals or hands out a closed one.
#pragma once

#include "platform/base/win_types.h"

namespace orvapiM {

void AcquireStackDownEvent();
void ReleaseStackDownEvent();
// Nothing when no instance holds the event.
void SignalStackDownEvent();
// The event while a reference is held (valid until the holder's release), else NULL.
HANDLE StackDownEvent();

}  // namespace orvapiM
