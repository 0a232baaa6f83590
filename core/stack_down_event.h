// g_hStackDownEvent: one manual-reset, initially non-signalled event for the whole process,
// signalled when the device or the stack server goes away, so that long waits (backup and
// restore) end. Every live configuration object holds a reference from its construction to
// its Dispose; the last release closes the event, and nothing signals or hands out a closed one.
#pragma once

#include "platform/base/win_types.h"

void AcquireStackDownEvent();
void ReleaseStackDownEvent();
// Nothing when no one holds the event.
void SignalStackDownEvent();
// The event while a reference is held (valid until the holder's release), else NULL.
HANDLE StackDownEvent();
// For a request whose answer will be waited for: the event made non-signalled and taken with
// a reference of its own (release it with ReleaseStackDownEvent), so that a stack-down from
// before the request does not end the wait and the handle stays valid through it. The process
// runs one such request at a time.
HANDLE TakeStackDownEventForWait();
