// Short names of the PIM stores.
#pragma once

#include "platform/base/win_types.h"

// "pb", "cal", "note", "msg-in", "msg-sent", "msg-out", "msg-drafts"; "unknown" for any other id.
LPCWSTR osif_GetStoreName(int store_id);
