// The SDK's message-access (MAP) callback types. The requests are members of COrvAPI
// (orv_api.h); handles, statuses, types and values pass through as the phone gives them.
#pragma once

#include "platform/base/win_types.h"

// A message notification: status 1 listed by a download, 2 new, 3 sent, 4 deleted; value1 the
// message's index in the folder, value2 its handle in the phone's store; the sender, UTF-8.
using tORV_MAP_MSG_NOTIFY_CB = void (*)(void* pUserData, LONG lHandle, LONG lStatus, LONG lValue1, LONG lValue2,
                                        const char* pszSender);
// A message read: its index, sender, text, time ("20270104T133000"), sender's name and status
// (0 unread, 1 read). Narrow texts are UTF-8.
using tORV_MAP_READ_COMPLETE_CB = void (*)(void* pUserData, LONG lHandle, LONG lIndex, const char* pszSender,
                                           LPCWSTR pszMessage, const char* pszTime, const char* pszName,
                                           LONG lStatus);
